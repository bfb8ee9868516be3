#include <gtest/gtest.h>

#include "LayoutFixture.h"
#include "platform/json/Json.h"
#include "platform/scenes/SceneLoader.h"
#include "platform/storage/Files.h"
#include "platform/ui/Button.h"

namespace tb::test {
namespace {

// The editor as a scene file wires it: buttons call its operations by name.
class EditorScene : public LayoutFixture {
 protected:
  void Load() {
    const std::string file = std::string(TB_SOURCE_DIR) + "/tests/layout_editor/EditorScene.json";
    Result<std::string> text = ReadTextFile(file);
    ASSERT_TRUE(text) << text.error();
    Result<nlohmann::json> json = ParseJson(*text);
    ASSERT_TRUE(json) << json.error();
    log::Capture log;
    auto built = SceneLoader::BuildScene(*json, file);
    ASSERT_TRUE(built) << built.error();
    Step();
    EXPECT_EQ(log.Count(log::Level::Error), 0);
    EXPECT_EQ(log.Count(log::Level::Warning), 0);
  }
  // Inactive objects too: by path below an active top-level object.
  GameObject* Find(std::string_view path) {
    const size_t slash = path.find('/');
    GameObject* root = world().FindObject(path.substr(0, slash));
    if (!root || slash == std::string_view::npos) return root;
    Transform* t = root->transform().Find(path.substr(slash + 1));
    EXPECT_TRUE(t) << path;
    return t ? &t->gameObject() : nullptr;
  }
  void Press(const char* path) { Find(path)->GetComponent<Button>()->Press(); }
  bl_ModifiableLayout* Control(const char* path) { return Find(path)->GetComponent<bl_ModifiableLayout>(); }
};

TEST_F(EditorScene, OpenNudgeApplyAndReload) {
  Load();
  bl_ModifiableLayout* fire = Control("HUD/Button_Fire");
  const Vector2 authored = Pos(fire);
  EXPECT_FALSE(Find("EditorCanvas/Editor/Content")->activeSelf());
  Press("PauseCanvas/EditControls");
  Step();
  ASSERT_TRUE(Find("EditorCanvas/Editor/Content")->activeSelf());
  bl_LayoutMark* mark = fire->LayoutMark();
  ASSERT_NE(mark, nullptr);

  // A tap on the mark selects its control; the step buttons then nudge it (4 pixels each).
  input_->QueuePointerDown(2, Centre(Rt(mark)) + Vector2(20, 20));
  Step();
  input_->QueuePointerUp(2);
  Step();
  ASSERT_TRUE(Find("EditorCanvas/Editor/Window/Panel")->activeSelf());
  Press("EditorCanvas/Editor/Window/Panel/Right");
  Press("EditorCanvas/Editor/Window/Panel/Right");
  Press("EditorCanvas/Editor/Window/Panel/Up");
  ExpectNear(Pos(fire), authored + Vector2(4, 2));  // HUD units at scale factor 2
  Press("EditorCanvas/Editor/Window/Panel/Toggle");
  EXPECT_FALSE(Find("EditorCanvas/Editor/Window/Panel/Sliders")->activeSelf());
  Press("EditorCanvas/Editor/Content/Apply");
  EXPECT_FALSE(Find("EditorCanvas/Editor/Content")->activeSelf());

  StartWorld();
  Load();
  ExpectNear(Pos(Control("HUD/Button_Fire")), authored + Vector2(4, 2));
  ExpectNear(Pos(Control("HUD/Button_Forward")), {80, 160});
  // The O key opens it too; Reset all and Cancel leave the stored setup alone.
  input_->QueueKey("o", true);
  Step();
  EXPECT_TRUE(Find("EditorCanvas/Editor/Content")->activeSelf());
  Press("EditorCanvas/Editor/Content/ResetAll");
  ExpectNear(Pos(Control("HUD/Button_Fire")), authored);
  Press("EditorCanvas/Editor/Content/Cancel");
  ExpectNear(Pos(Control("HUD/Button_Fire")), authored + Vector2(4, 2));
}

}  // namespace
}  // namespace tb::test
