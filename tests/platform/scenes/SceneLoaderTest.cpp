/*
 * Exercises building scenes from JSON, expanding templates and cloning objects, using a throwaway
 * assets folder that is filled afresh for each test. The fixture writes the scene index, three
 * scenes and one template, and the tests then feed scene text to the loader or names to the scene
 * manager. One probe component declares a field of each kind of interest and notes at Awake
 * whether its reference was already set, so the tests can check both values and ordering. The
 * failure tests compare error text and require that the world is left empty.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/math/Euler.h"
#include "platform/scenes/ObjectWriter.h"
#include "platform/scenes/Prefabs.h"
#include "platform/scenes/SceneLoader.h"
#include "platform/scenes/SceneManager.h"
#include "platform/storage/Paths.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"

namespace tb::test {
namespace {

// Probe component for the loader and the cloner. Both reach its data through VisitFields, so a
// member left out there is neither read from JSON nor copied to a clone.
class Part : public Component {
  TB_COMPONENT(Part, Component)
 public:
  // Array element with its own VisitFields. A bad value in it is reported with both levels, as in
  // "field slots[0], field label".
  struct Slot {
    std::string label;
    Ref<Transform> node;
    void VisitFields(FieldVisitor& v) {
      v.Field("label", label);
      v.Field("node", node);
    }
  };
  int count = 1;
  float speed = 0;
  bool flag = false;
  Vector3 offset{0, 0, 0};
  Color tint;
  std::string word;
  Ref<Part> buddy;
  Ref<GameObject> target;
  std::vector<float> numbers;
  std::vector<Slot> slots;
  Prefab spawn;
  // Left out of VisitFields on purpose: a clone starts with an empty list, so its entries come
  // from its own Awake alone.
  std::vector<std::string> seenAtAwake;

  // Adds one entry per call, so the list's size counts the Awake calls and its text tells whether
  // buddy was set by then.
  void Awake() override { seenAtAwake.push_back(buddy ? "buddy" : "no buddy"); }
  // The strings are the JSON keys that scenes and templates use. Changing one here breaks the JSON
  // in the tests and the expected messages.
  void VisitFields(FieldVisitor& v) override {
    v.Field("count", count);
    v.Field("speed", speed);
    v.Field("flag", flag);
    v.Field("offset", offset);
    v.Field("tint", tint);
    v.Field("word", word);
    v.Field("buddy", buddy);
    v.Field("target", target);
    v.Field("numbers", numbers);
    v.Field("slots", slots);
    v.Field("spawn", spawn);
  }
};
TB_DEFINE_COMPONENT(Part)

class Loading : public WorldFixture {
 protected:
  TempDir dir;
  // The folders must exist before the writes, since an ofstream creates no directories. The
  // template cache is cleared because it outlives a fixture, and a template of the same name from
  // an earlier test could be served in place of the file written here. The order in index.json
  // gives the build indices: One is 0, Two is 1, Broken is 2.
  Loading() {
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "templates");
    Paths::SetAssetsDir(dir.path());
    Prefabs::ClearCache();
    Write("scenes/index.json", R"({"scenes": ["One", "Two", "Broken"]})");
    Write("scenes/One.json", R"({"objects": [{"name": "A"}]})");
    Write("scenes/Two.json", R"({"objects": [{"name": "B"}, {"name": "C"}]})");
    Write("scenes/Broken.json", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
    // The buddy path starts with the template's own root name. An instance under another name must
    // still resolve it to its own Hull. The root's Part has no count and so keeps the default 1,
    // while the Hull's has 5.
    Write("templates/Tank.json", R"({"name": "Tank", "components": [{"type": "Part", "buddy": "Tank/Hull"}],
        "children": [{"name": "Hull", "position": [0, 1, 0], "components": [{"type": "Part", "count": 5}]}]})");
  }
  ~Loading() override { Prefabs::ClearCache(); }
  // The temporary stream is closed at the end of the statement, so the text is on disk when the
  // next line runs. An existing file is overwritten.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  // The name is only a label that error messages start with; no test.json is written. Malformed
  // JSON makes parse throw before the loader is reached, so the texts passed in must be valid
  // JSON.
  Result<std::vector<GameObject*>> Load(const std::string& text) {
    return SceneLoader::BuildScene(nlohmann::json::parse(text), "test.json");
  }
  // Needs a world with no objects at the time of the call, because the count is checked against
  // zero and not against an earlier value. The checks are EXPECTs since gtest's ASSERT macros
  // cannot be used in a function that returns a value.
  std::string LoadError(const std::string& text) {
    log::Capture quiet;
    auto r = Load(text);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(world().objectCount(), 0u) << "a failed load must leave nothing behind";
    return r.error();
  }
};

TEST_F(Loading, FieldsOfEveryKindReferencesAndTemplates) {
  auto r = Load(R"({"objects": [
    {"name": "Root", "tag": "Player", "layer": 11, "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "Part", "count": 3, "speed": 2.5, "flag": true, "offset": [1, 2, 3],
                     "tint": "#ff000080", "word": "Привет", "buddy": "Root/Child", "target": "Other",
                     "numbers": [1, 2.5], "slots": [{"label": "s", "node": "Root/Child"}], "spawn": "Tank"}],
     "children": [{"name": "Child", "components": [{"type": "Part", "enabled": false}]}]},
    {"name": "Other"},
    {"template": "Tank", "name": "Enemy", "position": [10, 0, 0], "fields": {"Part": {"count": 9}}}
  ]})");
  ASSERT_TRUE(r.ok()) << r.error();
  // Only roots are returned: Root, Other and Enemy. Child is reached through its parent.
  ASSERT_EQ(r->size(), 3u);
  GameObject* root = (*r)[0];
  EXPECT_EQ(root->tag(), "Player");
  EXPECT_EQ(root->layer(), 11);
  // A yaw of 90 degrees turns forward onto +x. The tolerance absorbs the rounding of the angle
  // conversion.
  EXPECT_NEAR(root->transform().forward().x, 1, 1e-5);
  auto* p = root->GetComponent<Part>();
  EXPECT_EQ(p->count, 3);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->offset, Vector3(1, 2, 3));
  // The last two hex digits of "#ff000080" are alpha: 0x80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(p->word, "Привет");
  GameObject* child = GameObject::Find("Root/Child");
  EXPECT_EQ(p->buddy.get(), child->GetComponent<Part>());
  EXPECT_FALSE(child->GetComponent<Part>()->enabled());
  // Other stands after Root in the scene, so this path can be resolved only once the later object
  // exists too.
  EXPECT_EQ(p->target.get(), (*r)[1]);
  EXPECT_EQ(p->numbers, (std::vector<float>{1, 2.5f}));
  ASSERT_EQ(p->slots.size(), 1u);
  EXPECT_EQ(p->slots[0].node.get(), &child->transform());
  EXPECT_EQ(p->spawn.name(), "Tank");
  EXPECT_EQ(p->seenAtAwake, (std::vector<std::string>{"buddy"}));  // references are set before Awake
  GameObject* enemy = (*r)[2];
  EXPECT_EQ(enemy->name(), "Enemy");
  EXPECT_EQ(enemy->transform().position(), Vector3(10, 0, 0));
  // "fields" edits the Part that came from the template, replacing its default count of 1, and
  // adds no second one.
  EXPECT_EQ(enemy->GetComponent<Part>()->count, 9);
  // The template says "Tank/Hull", yet this instance is called Enemy: the path is bound to the
  // instance's own Hull whatever its name.
  EXPECT_EQ(enemy->GetComponent<Part>()->buddy.get(), enemy->transform().Find("Hull")->gameObject().GetComponent<Part>());
}

// Each scene has one mistake, and the message must lead to it: a nested object is given by its
// path (A/B), then the component, then the field. For the number out of range, 1e300 is a valid
// double but far above the largest float, about 3.4e38. For the buddy without a Part, object B
// exists, so the path is found and the component type is what fails.
TEST_F(Loading, ErrorsNameFileObjectAndField) {
  struct Case {
    const char* scene;
    const char* expected;
  } cases[] = {
      {R"({"objects": [{"name": "A", "components": [{"type": "Whel"}]}]})", "test.json: object A: unknown component type \"Whel\""},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Part", "cuont": 1}]}]}]})",
       "test.json: object A/B, component Part: unknown field \"cuont\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Part", "count": "three"}]}]})",
       "test.json: object A, component Part, field count: expected a whole number, got string"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Part", "count": 1.5}]}]})", "field count: expected a whole number"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Part", "buddy": "A/Nobody"}]}]})",
       "test.json: object A, component Part, field buddy: no object at path \"A/Nobody\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Part", "target": "A", "buddy": "B"}]}, {"name": "B"}]})",
       "field buddy: object \"B\" has no Part"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Part", "offset": [1, 2]}]}]})", "field offset: expected an array of 3 numbers"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Part", "speed": 1e300}]}]})", "field speed: number out of range"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Part", "spawn": "../etc/passwd"}]}]})", "template name"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Part", "slots": [{"label": 3}]}]}]})", "field slots[0], field label: expected a string"},
      {R"({"objects": [{"template": "Missing"}]})", "template \"Missing\""},
      {R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})", "object A: unknown key \"positon\""},
  };
  for (const Case& c : cases) {
    const std::string error = LoadError(c.scene);
    // A substring match, so a case may give only the telling part of the message. Cases that start
    // with "test.json:" also pin the file and object.
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error << "\nwanted: " << c.expected;
  }
}

// A template variant: another template's instance with objects removed, edited and added, itself
// used as a template.
TEST_F(Loading, InstancesAddEditAndRemoveObjectsOfTheirTemplate) {
  // Base holds an instance of Tank as a child, so Variant, built on Base, can edit objects two
  // templates deep, such as Tank/Hull.
  Write("templates/Base.json", R"({"name": "Base", "components": [{"type": "Part", "count": 1}],
      "children": [{"name": "Body", "components": [{"type": "Part", "count": 2}],
                    "children": [{"name": "Gun", "components": [{"type": "Part", "count": 3}]},
                                 {"name": "Spare", "children": [{"name": "Bolt"}]}]},
                   {"name": "Tank", "template": "Tank"}]})");
  // Paths in "remove" and "objects" are relative to the instance's root and omit its name
  // (Body/Gun), while reference values start with it (Variant/Body/Gun/Sight). The buddy names
  // Sight, an object that this same variant adds.
  Write("templates/Variant.json", R"({"template": "Base", "name": "Variant",
      "remove": ["Body/Spare"],
      "components": [{"type": "Part", "count": 10, "buddy": "Variant/Body/Gun/Sight"}],
      "objects": {"Tank/Hull": {"tag": "Hull"}, "Body/Gun": {"tag": "Player", "fields": {"Part": {"count": 30}},
                               "children": [{"name": "Sight", "components": [{"type": "Part", "count": 31}]}]},
                  "Body": {"components": [{"type": "Part", "count": 20}]}},
      "children": [{"name": "Helper"}]})");
  auto r = Load(R"({"objects": [{"template": "Variant", "name": "V", "remove": ["Tank"]}]})");
  ASSERT_TRUE(r.ok()) << r.error();
  GameObject* v = (*r)[0];
  Transform& t = v->transform();
  EXPECT_EQ(t.Find("Body/Spare"), nullptr);
  EXPECT_EQ(t.Find("Tank"), nullptr) << "an outer instance removes from the template's root template too, "
                                        "and the template's edits of what it removed are dropped";
  ASSERT_NE(t.Find("Helper"), nullptr);
  GameObject& gun = t.Find("Body/Gun")->gameObject();
  EXPECT_EQ(gun.tag(), "Player");
  // The variant's "fields" entry replaced the 3 that Base gave the Gun.
  EXPECT_EQ(gun.GetComponent<Part>()->count, 30);
  GameObject& sight = t.Find("Body/Gun/Sight")->gameObject();
  EXPECT_EQ(sight.GetComponent<Part>()->count, 31);
  std::vector<int> counts;
  for (Part* p : v->GetComponents<Part>()) counts.push_back(p->count);
  // "components" on an instance adds and does not edit: the Part from Base with count 1 stays
  // first and the variant's 10 follows it.
  EXPECT_EQ(counts, (std::vector<int>{1, 10}));
  // The path was written with the root name Variant, but the instance is V. It still finds the
  // Sight inside this instance.
  EXPECT_EQ(v->GetComponents<Part>()[1]->buddy.get(), sight.GetComponent<Part>());
  EXPECT_EQ(t.Find("Body")->gameObject().GetComponents<Part>().size(), 2u);
}

TEST_F(Loading, InstanceEditErrorsNameTheInstanceAndThePathInsideIt) {
  Write("templates/Base.json", R"({"name": "Base", "children": [{"name": "Body", "children": [{"name": "Spare",
      "children": [{"name": "Bolt"}]}]}]})");
  struct Case {
    const char* scene;
    const char* expected;
  } cases[] = {
      {R"({"objects": [{"template": "Base", "name": "B", "remove": ["Body/Nothing"]}]})",
       "test.json: object B (template Base): remove Body/Nothing: the template has no such object"},
      {R"({"objects": [{"template": "Base", "name": "B", "objects": {"Body/Nothing": {"tag": "x"}}}]})",
       "test.json: object B (template Base), object Body/Nothing: the template has no such object"},
      {R"({"objects": [{"template": "Base", "name": "B", "objects": {"Body": {"colour": 1}}}]})",
       "object Body: unknown key \"colour\""},
      {R"({"objects": [{"template": "Base", "name": "B", "objects": {"Body/Spare": {"fields": {"Part": {"count": 1}}}}}]})",
       "object Body/Spare: fields for Part: the template has no such component"},
      {R"({"objects": [{"template": "Base", "name": "B", "remove": ["Body/Spare"], "objects": {"Body/Spare/Bolt": {}}}]})",
       "object Body/Spare/Bolt: the template has no such object"},
      {R"({"objects": [{"template": "Base", "name": "B", "components": [{"type": "Part", "cuont": 1}]}]})",
       "test.json: object B (template Base), component Part: unknown field \"cuont\""},
  };
  // The case that removes Body/Spare and also edits Body/Spare/Bolt shows the order within one
  // instance: removal comes first, so the edit finds no object and is an error. That differs from
  // an outer instance removing what an inner template edited, which loads without error.
  for (const Case& c : cases) {
    const std::string error = LoadError(c.scene);
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error << "\nwanted: " << c.expected;
  }
}

TEST_F(Loading, InstantiateAwakensAtOnceAndLeavesStartForTheCallersFields) {
  Result<Prefab> tank = Prefabs::Get("Tank");
  ASSERT_TRUE(tank.ok()) << tank.error();
  GameObject* t = Instantiate(*tank, Vector3(5, 0, 0), QuatFromEuler(0, 180, 0));
  ASSERT_NE(t, nullptr);
  Part* hull = t->transform().Find("Hull")->gameObject().GetComponent<Part>();
  // No frame has been stepped, so Awake must have run inside Instantiate, and exactly once. The
  // Hull has no buddy, hence only the size is checked.
  EXPECT_EQ(hull->seenAtAwake.size(), 1u);
  // The Hull's local offset (0, 1, 0) lies on the axis of the 180 degree turn and is unchanged by
  // it: (5, 0, 0) + (0, 1, 0) = (5, 1, 0).
  EXPECT_EQ(hull->transform().position(), Vector3(5, 1, 0));
  EXPECT_EQ(hull->count, 5);
}

TEST_F(Loading, CloningCopiesDeclaredFieldsAndRemapsReferencesInsideTheTree) {
  auto r = Load(R"({"objects": [
    {"name": "Tank", "position": [3, 0, 0], "components": [{"type": "Part", "count": 4, "buddy": "Tank/Hull", "target": "World"}],
     "children": [{"name": "Hull", "components": [{"type": "Part", "word": "hull"}]}]},
    {"name": "World"}]})");
  ASSERT_TRUE(r.ok()) << r.error();
  GameObject* original = (*r)[0];
  GameObject* copy = Instantiate(*original);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Tank(Clone)");
  EXPECT_EQ(copy->transform().position(), Vector3(3, 0, 0));
  auto* part = copy->GetComponent<Part>();
  EXPECT_EQ(part->count, 4);
  Part* copiedHull = copy->transform().Find("Hull")->gameObject().GetComponent<Part>();
  // A reference to something inside the cloned tree must move to the copy's counterpart; left as
  // it was, the copy would point into the original.
  EXPECT_EQ(part->buddy.get(), copiedHull);
  EXPECT_EQ(copiedHull->word, "hull");
  EXPECT_EQ(part->target.get(), (*r)[1]);  // outside the tree: the same object
  // Writing an object out turns its references back into scene paths, in the form the loader
  // reads.
  const nlohmann::json dump = ObjectToJson(*original);
  EXPECT_EQ(dump["components"][0]["buddy"], "Tank/Hull");
  EXPECT_EQ(dump["components"][0]["target"], "World");
}

TEST_F(Loading, ACloneHasTheOriginalsObjectsComponentsAndFields) {
  auto r = Load(R"({"objects": [
    {"name": "Tank", "tag": "Player", "layer": 11, "position": [3, 0.5, -2], "rotation": [10, 200, -5], "scale": [1, 2, 1],
     "components": [
       {"type": "Part", "count": 4, "speed": 2.5, "flag": true, "offset": [1, 2, 3], "tint": [0.1, 0.2, 0.3, 0.4],
        "word": "root", "buddy": "Tank/Hull/Gun", "target": "World", "numbers": [1, 2.5, -3], "spawn": "Tank",
        "slots": [{"label": "a", "node": "Tank/Hull"}, {"label": "b", "node": "World"}, {"label": "c", "node": null}]},
       {"type": "Part", "enabled": false, "count": 7, "buddy": "Tank"}],
     "children": [
       {"name": "Hull", "position": [0, 1, 0], "rotation": [0, 90, 0], "components": [{"type": "Part", "word": "hull"}],
        "children": [{"name": "Gun", "layer": 13, "components": [{"type": "Part"}, {"type": "Part", "word": "second"}]}]},
       {"name": "Spare", "active": false, "components": [{"type": "Part", "buddy": "Tank/Hull/Gun"}]}]},
    {"name": "World"}]})");
  ASSERT_TRUE(r.ok()) << r.error();
  GameObject* original = (*r)[0];
  // The original's second Part on Gun is the reference target: the copy keeps the position.
  GameObject* gun = &original->transform().Find("Hull/Gun")->gameObject();
  // Gun has two Parts. A cloner that remapped by object and type alone would land on the first, so
  // aiming at the second checks that the position among the components is kept.
  original->GetComponent<Part>()->buddy = gun->GetComponents<Part>()[1];
  GameObject* copy = Instantiate(*original);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Tank(Clone)");
  EXPECT_NEAR(glm::length(copy->transform().position() - original->transform().position()), 0, 1e-5f);
  // The dot product of two unit quaternions is 1 when they are the same rotation with the same
  // sign.
  EXPECT_NEAR(glm::dot(copy->transform().rotation(), original->transform().rotation()), 1, 1e-6f);

  // Written out under the original's name, the copy is the original (the root's angles read
  // back from its rotation, compared above).
  copy->SetName(original->name());
  // The names had to be made equal first: besides the name itself, references within the tree are
  // written as paths that begin with the root's name.
  nlohmann::json copied = ObjectToJson(*copy), originalDump = ObjectToJson(*original);
  // Erases the key on the root alone; the rotations of Hull and the other children are still
  // compared.
  copied.erase("rotation");
  originalDump.erase("rotation");
  EXPECT_EQ(copied.dump(1), originalDump.dump(1));

  GameObject* copiedGun = &copy->transform().Find("Hull/Gun")->gameObject();
  auto* part = copy->GetComponent<Part>();
  EXPECT_EQ(part->buddy.get(), copiedGun->GetComponents<Part>()[1]);
  EXPECT_EQ(part->target.get(), (*r)[1]);
  ASSERT_EQ(part->slots.size(), 3u);
  EXPECT_EQ(part->slots[0].node.get(), copy->transform().Find("Hull"));
  EXPECT_EQ(part->slots[1].node.get(), &(*r)[1]->transform());
  // The slot was loaded with a null node, and the empty reference stays empty in the copy.
  EXPECT_FALSE(part->slots[2].node);
  EXPECT_EQ(part->spawn.name(), "Tank");
  EXPECT_EQ(part->seenAtAwake, std::vector<std::string>{"buddy"}) << "fields are in place before Awake";
  EXPECT_FALSE(copy->GetComponents<Part>()[1]->enabled());
  // "Tank" names the root itself, so the copy's second Part must point to the copy's first one.
  EXPECT_EQ(copy->GetComponents<Part>()[1]->buddy.get(), copy->GetComponent<Part>());
  EXPECT_FALSE(copy->transform().Find("Spare")->gameObject().activeSelf());

  // A copy placed below its original holds the original's tree once, not itself.
  GameObject* inner = Instantiate(*original, &original->transform());
  ASSERT_NE(inner, nullptr);
  // The copy has Hull and Spare, 2 children. The original then has those two and the copy, 3.
  EXPECT_EQ(inner->transform().childCount(), 2);
  EXPECT_EQ(original->transform().childCount(), 3);
}

TEST_F(Loading, SceneManagerLoadsAtTheFrameBoundaryAndKeepsPersistentObjects) {
  auto created = SceneManager::Create();
  ASSERT_TRUE(created.ok()) << created.error();
  // The world takes ownership of the manager, and the reference stays usable for the rest of the
  // test.
  SceneManager& scenes = *world().AddSystem(std::move(*created));
  ASSERT_TRUE(scenes.LoadSceneNow("One").ok());
  // Made by the test and not by a scene. Without the next call it would share the fate of A when
  // scene Two replaces One.
  GameObject* keep = Make("Keeper");
  world().DontDestroyOnLoad(*keep);
  EXPECT_EQ(scenes.activeScene().buildIndex, 0);
  // Index 1 is "Two". The call only requests the change: until the frame is stepped the operation
  // is not done and A is still there.
  auto op = scenes.LoadScene(1);
  EXPECT_FALSE(op->isDone);
  EXPECT_NE(GameObject::Find("A"), nullptr);
  Step();
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(scenes.activeScene().name, "Two");
  EXPECT_EQ(GameObject::Find("A"), nullptr);
  EXPECT_NE(GameObject::Find("C"), nullptr);
  EXPECT_NE(GameObject::Find("Keeper"), nullptr);
  // A broken scene leaves the running one intact.
  log::Capture quiet;
  EXPECT_FALSE(scenes.LoadSceneNow("Broken").ok());
  EXPECT_EQ(scenes.activeScene().name, "Two");
  EXPECT_NE(GameObject::Find("C"), nullptr);
  EXPECT_FALSE(scenes.LoadSceneNow("NotInIndex").ok());
  // The index lists three scenes, 0 to 2. For a bad index the caller still gets an operation to
  // look at, already marked failed without a step.
  EXPECT_TRUE(scenes.LoadScene(7)->failed);
}

TEST_F(Loading, ADestroyedSceneManagerIsNoLongerTheInstance) {
  auto first = SceneManager::Create();
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(SceneManager::Instance(), first->get());
  // Destroys the manager while the Result lives on holding an empty pointer. Instance must then
  // give null and not the old address, so that a later test can create its own.
  first->reset();
  EXPECT_EQ(SceneManager::Instance(), nullptr);
}

}  // namespace
}  // namespace tb::test
