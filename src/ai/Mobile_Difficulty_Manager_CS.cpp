/*
 * Looks up the spawner class by name and walks its live objects, using a field visitor both to
 * read and to write their values. Each object is visited once to learn its side, and those on side
 * 1 a second time to multiply their floats in place. The spawner's header is not included, so the
 * field names are the whole contract between the two classes. The factors apply to whatever values
 * are there, so a second run on the same objects would compound them.
 */
#include "ai/Mobile_Difficulty_Manager_CS.h"

#include <string_view>

#include "core/ClassLookup.h"
#include "platform/log/Log.h"
#include "platform/object/World.h"

namespace tb {

TB_DEFINE_COMPONENT(Mobile_Difficulty_Manager_CS)

namespace {

constexpr std::string_view kSpawnerClass = "Spawner_CS";

// Reads a spawner's side and scales its three strength values through its field declaration.
class SpawnerScaler final : public FieldVisitor {
 public:
  // Pass 1 (no multipliers): reads relationship. Pass 2: scales.
  const Mobile_Difficulty_Manager_CS* scaling = nullptr;
  // Stays -1, which matches no side, when the object declares no relationship field, so such an
  // object is skipped.
  int relationship = -1;
  int scaled = 0;

  void Value(std::string_view name, int& v) override {
    if (name == "relationship") relationship = v;
  }
  void Value(std::string_view name, float& v) override {
    // The first pass must leave the floats alone: the side may be declared after them and is not
    // yet known.
    if (!scaling) return;
    if (name == "durability") Scale(v, scaling->durabilityMultiplier);
    else if (name == "maxSpeed") Scale(v, scaling->speedMultiplier);
    else if (name == "attackForce") Scale(v, scaling->attackMultiplier);
  }
  void Value(std::string_view, bool&) override {}
  void Value(std::string_view, std::string&) override {}
  void Value(std::string_view, Vector2&) override {}
  void Value(std::string_view, Vector3&) override {}
  void Value(std::string_view, Vector4&) override {}
  void Value(std::string_view, Color&) override {}
  void Value(std::string_view, Prefab&) override {}
  void Reference(std::string_view, const RefTarget&) override {}
  void Array(std::string_view, ArrayAccess&) override {}
  void Struct(std::string_view, StructAccess&) override {}

 private:
  void Scale(float& v, float multiplier) {
    // Writes through the reference it was given: 1000 with a multiplier of 0.75 becomes 750.
    v *= multiplier;
    ++scaled;
  }
};

}  // namespace

void Mobile_Difficulty_Manager_CS::VisitFields(FieldVisitor& v) {
  v.Field("durabilityMultiplier", durabilityMultiplier);
  v.Field("speedMultiplier", speedMultiplier);
  v.Field("attackMultiplier", attackMultiplier);
}

void Mobile_Difficulty_Manager_CS::Awake() {
  Adjust_Difficulty();
  Destroy(this);
}

int Mobile_Difficulty_Manager_CS::Adjust_Difficulty() {
  const ClassInfo* spawnerClass = ClassLookup::Find(kSpawnerClass);
  if (!spawnerClass) {
    log::Warning("{}: Mobile_Difficulty_Manager_CS finds no {} class in this program; nothing is scaled",
                 gameObject().path(), kSpawnerClass);
    return 0;
  }
  int count = 0;
  for (Component* spawner : World::Current().FindObjectsOfType(*spawnerClass)) {
    SpawnerScaler reader;
    spawner->VisitFields(reader);
    if (reader.relationship != 1) continue;
    SpawnerScaler scaler;
    scaler.scaling = this;
    spawner->VisitFields(scaler);
    // A renamed field would stay unscaled and show up here as a count below 3; the spawner is
    // still counted as handled.
    if (scaler.scaled != 3)
      log::Warning("{}: Mobile_Difficulty_Manager_CS scaled {} of the 3 strength values of {}", gameObject().path(),
                   scaler.scaled, spawner->gameObject().path());
    ++count;
  }
  return count;
}

}  // namespace tb
