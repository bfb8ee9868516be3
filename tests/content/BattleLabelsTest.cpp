// Every label a battle shows is in the player's language: each Text of the battle scenes and of
// the templates they create (directly, or through a field naming a template) is either translated
// through a LocalizedText key that every shipped language has, or written by code (a field of a
// component names its object, or a behaviour on its object writes it), or shows no words at all
// (numbers and signs).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>

namespace tb::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const fs::path kAssets = fs::path(TB_SOURCE_DIR) / "assets";
const char* const kLanguages[] = {"English", "Russian", "German"};
// Components that only draw or lay out: they do not write a label.
const std::set<std::string> kPassive = {"RectTransform", "Text", "TextMesh", "Shadow", "Outline", "LocalizedText",
                                        "Image", "CanvasGroup", "Canvas", "CanvasScaler"};

json Load(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

std::vector<json*> Roots(json& doc) {
  std::vector<json*> out;
  if (doc.contains("objects"))
    for (json& o : doc["objects"]) out.push_back(&o);
  else
    out.push_back(&doc);
  return out;
}

// Every string value anywhere below v (field values that may name objects or templates).
void Strings(const json& v, std::set<std::string>& out) {
  if (v.is_string()) out.insert(v.get<std::string>());
  else if (v.is_array() || v.is_object())
    for (const json& e : v) Strings(e, out);
}

bool HasLetters(const std::string& s) {
  for (unsigned char c : s)
    if (std::isalpha(c) || c >= 0x80) return true;
  return false;
}

struct Label {
  std::string file, path, text, key;
  bool writtenByBehaviour = false;
};

void Collect(const json& o, const std::string& parent, const std::string& file, std::vector<Label>& labels,
             std::set<std::string>& templates, std::set<std::string>& referenced) {
  const std::string path = parent.empty() ? o.value("name", std::string()) : parent + "/" + o.value("name", std::string());
  if (o.contains("template")) templates.insert(o["template"].get<std::string>());
  Label label{file, path};
  bool isLabel = false;
  for (const json& c : o.value("components", json::array())) {
    const std::string type = c.value("type", "");
    for (auto it = c.begin(); it != c.end(); ++it)
      if (it.key() != "type") Strings(it.value(), referenced);
    if (type == "Text" || type == "TextMesh") {
      isLabel = true;
      label.text = c.value("text", "");
    } else if (type == "LocalizedText") {
      label.key = c.value("key", "");
    } else if (!kPassive.count(type)) {
      label.writtenByBehaviour = true;
    }
  }
  if (isLabel) labels.push_back(label);
  for (const json& child : o.value("children", json::array())) Collect(child, path, file, labels, templates, referenced);
}

TEST(BattleLabels, EveryTextOfTheBattlesIsTranslatedOrWrittenByCode) {
  const json table = Load(kAssets / "streaming" / "language_data.json");
  std::vector<Label> labels;
  std::set<std::string> referenced, done, pending;
  for (const auto& entry : fs::directory_iterator(kAssets / "scenes"))
    if (entry.path().filename().string().starts_with("Battle_")) pending.insert("scenes/" + entry.path().stem().string());
  ASSERT_GE(pending.size(), 3u);
  std::set<std::string> templateNames;
  for (const auto& entry : fs::directory_iterator(kAssets / "templates")) templateNames.insert(entry.path().stem().string());
  while (!pending.empty()) {
    const std::string name = *pending.begin();
    pending.erase(pending.begin());
    if (!done.insert(name).second) continue;
    json doc = Load(kAssets / (name + ".json"));
    std::set<std::string> templates, strings;
    for (json* root : Roots(doc)) Collect(*root, "", name, labels, templates, strings);
    // Templates created by the scene, or named by a field (a spawner's tank, a marker, a text).
    for (const std::string& s : strings)
      if (templateNames.count(s)) templates.insert(s);
    for (const std::string& t : templates)
      if (!done.count("templates/" + t)) pending.insert("templates/" + t);
    referenced.insert(strings.begin(), strings.end());
  }
  EXPECT_TRUE(done.count("templates/Battle_HUD") && done.count("templates/Touch_Controls") &&
              done.count("templates/Battle_Flow") && done.count("templates/Pause_Screen"));
  int translated = 0;
  for (const Label& l : labels) {
    SCOPED_TRACE(l.file + ": " + l.path + " \"" + l.text + "\"");
    if (!l.key.empty()) {
      ++translated;
      for (const char* language : kLanguages) {
        const json& section = table.at(language);
        EXPECT_TRUE(section.contains(l.key) && section[l.key].is_string() && !section[l.key].get<std::string>().empty())
            << language << " has no text for " << l.key;
      }
      continue;
    }
    // Written by code: a field names the object (by its path, or by its path below the file's root).
    bool named = l.writtenByBehaviour || referenced.count(l.path);
    for (const std::string& r : referenced) named = named || (r.size() > 0 && l.path.ends_with("/" + r));
    EXPECT_TRUE(named || !HasLetters(l.text)) << "neither translated nor written by code";
  }
  EXPECT_GE(translated, 20);
}

}  // namespace
}  // namespace tb::test
