/*
 * Reads the reward calendar from a JSON data asset and checks it strictly. LoadDayliRewards
 * resolves the path, reads and parses the text, then passes each entry of "days" to ReadDay in
 * order. The first error ends the load, so a caller gets either the whole calendar or a message,
 * not a partial list. ReadDay reports where in the document the trouble is, and the loader puts
 * the file name in front.
 */
#include "economy/ItemDeyliReward.h"

#include "platform/json/JsonValue.h"
#include "platform/scenes/SceneManager.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

namespace tb {

void ItemDeyliReward::VisitFields(FieldVisitor& v) {
  v.Field("SpriteItem", SpriteItem);
  v.Field("TypeReward", TypeReward);
  v.Field("Reward", Reward);
}

namespace {
Result<ItemDeyliReward> ReadDay(const JsonValue& j, const std::string& where) {
  if (!j.IsObject()) return Fail("{}: expected an object", where);
  // Unknown members are refused because a misspelled name would otherwise leave the default in
  // place unnoticed: "Rewrad": 100 would give 1 coin.
  for (const JsonMember& m : j.members())
    if (m.name != "SpriteItem" && m.name != "TypeReward" && m.name != "Reward" && m.name != "Scene")
      return Fail("{}: unknown member \"{}\"", where, m.name);
  // Members left out keep the struct's defaults, so an empty object is a MONEY day of 1 coin
  // without an icon name.
  ItemDeyliReward day;
  if (const JsonValue* sprite = j.Find("SpriteItem")) {
    if (!sprite->IsString()) return Fail("{}.SpriteItem: expected a string", where);
    day.SpriteItem = std::string(*sprite->GetString());
  }
  // The type is read before Scene, whose check depends on it.
  if (const JsonValue* type = j.Find("TypeReward")) {
    const std::optional<std::string_view> name = type->GetString();
    // A value that is not a string gives an empty optional, which equals neither name and ends in
    // the error below.
    if (name == "MONEY") day.TypeReward = ItemDeyliReward::Type::MONEY;
    else if (name == "SCENE") day.TypeReward = ItemDeyliReward::Type::SCENE;
    else return Fail("{}.TypeReward: expected \"MONEY\" or \"SCENE\"", where);
  }
  if (const JsonValue* reward = j.Find("Reward")) {
    const std::optional<int64_t> value = reward->GetInt();
    // The range check comes before the narrowing cast: 3000000000 fits int64_t but not a 32-bit
    // int, and is refused.
    if (!value || !std::in_range<int>(*value)) return Fail("{}.Reward: expected a whole number", where);
    day.Reward = int(*value);
  }
  if (const JsonValue* scene = j.Find("Scene")) {
    if (day.TypeReward != ItemDeyliReward::Type::SCENE) return Fail("{}.Scene: only a SCENE day names a scene", where);
    // Both members would write day.Reward, so only one may be present.
    if (j.Find("Reward")) return Fail("{}: give either Scene or Reward, not both", where);
    const std::optional<std::string_view> name = scene->GetString();
    if (!name) return Fail("{}.Scene: expected a scene name", where);
    const SceneManager* scenes = SceneManager::Instance();
    // Without a scene manager the index is -1 as well, so calendars that use Scene can be loaded
    // only once a manager exists.
    const int index = scenes ? scenes->BuildIndexOf(*name) : -1;
    if (index < 0) return Fail("{}.Scene: \"{}\" is not in the scene index", where, *name);
    day.Reward = index;
  }
  // Catches a negative number given as Reward; an index found through Scene has already passed its
  // own check.
  if (day.TypeReward == ItemDeyliReward::Type::SCENE && day.Reward < 0)
    return Fail("{}.Reward: a build index cannot be negative", where);
  return day;
}
}  // namespace

Result<std::vector<ItemDeyliReward>> LoadDayliRewards(std::string_view assetName) {
  Result<std::filesystem::path> file = Paths::DataAssetPath(assetName);
  if (!file) return Failure{file.error()};
  Result<std::string> text = ReadTextFile(*file);
  if (!text) return Failure{text.error()};
  Result<JsonValue> document = ParseJsonDocument(*text);
  if (!document) return Fail("{}: {}", file->string(), document.error());
  const JsonValue& days = (*document)["days"];
  if (!days.IsArray()) return Fail("{}: expected {{\"days\": [...]}}", file->string());
  if (days.size() == 0) return Fail("{}: days: the calendar needs at least one day", file->string());
  std::vector<ItemDeyliReward> out;
  for (size_t i = 0; i < days.size(); ++i) {
    // The position counts from 0, while the tiles' day numbers start at 1: an error in days[3]
    // concerns the fourth day.
    Result<ItemDeyliReward> day = ReadDay(days.At(i), fmt::format("days[{}]", i));
    if (!day) return Fail("{}: {}", file->string(), day.error());
    out.push_back(*day);
  }
  return out;
}

}  // namespace tb
