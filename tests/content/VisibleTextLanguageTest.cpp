// Every scene in every language, played for its first seconds: each text on the screen (labels of
// shown canvases and the world's text signs) is a value of that language's table (numbers filled
// into its "{0}"), or shows no words, or names a tank. A text that bypasses the table shows up
// here whoever writes it, a scene file or code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ContentFixture.h"
#include "battle/Spawner_CS.h"
#include "core/ID_Control_CS.h"
#include "localization/Language.h"
#include "platform/ui/TextMesh.h"

namespace tb::test {
namespace {

// Words need two letters in a row: key caps ("W") and signs ("×", "·") are not words.
bool HasWords(std::string text) {
  for (const char* sign : {"×", "·", "▲", "▼", "◀", "▶"})
    for (size_t at; (at = text.find(sign)) != std::string::npos;) text.replace(at, std::string_view(sign).size(), " ");
  const auto letter = [](unsigned char c) { return std::isalpha(c) || c >= 0x80; };
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (letter(text[i]) && letter(text[i + 1])) return true;
  return false;
}

std::string RegexEscape(const std::string& s) {
  static const std::string special = R"(\^$.|?*+()[]{})";
  std::string out;
  for (char c : s) {
    if (special.find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

// The language's table as exact texts and, for values with "{0}", as patterns with a number.
struct Table {
  std::set<std::string> exact;
  std::vector<std::regex> patterns;
  explicit Table(const std::string& language) {
    for (const std::string& key : Language::GetAllKeys()) {
      std::optional<std::string> value = Language::GetKeyValue(language, key);
      if (!value || value->empty()) continue;
      exact.insert(*value);
      if (value->find("{0}") == std::string::npos) continue;
      std::string pattern = RegexEscape(*value);
      const std::string placeholder = RegexEscape("{0}");
      for (size_t at; (at = pattern.find(placeholder)) != std::string::npos;)
        pattern.replace(at, placeholder.size(), "-?[0-9:]+");
      patterns.emplace_back(pattern);
    }
  }
  bool Has(const std::string& text) const {
    if (exact.count(text)) return true;
    for (const std::regex& p : patterns)
      if (std::regex_match(text, p)) return true;
    return false;
  }
};

bool OnShownCanvas(const Text& text) {
  for (const Transform* t = &text.transform(); t; t = t->parent())
    if (const Canvas* c = t->gameObject().GetComponent<Canvas>(); c && !c->enabled()) return false;
  return true;
}

class VisibleTextLanguage : public ContentFixture {};

TEST_F(VisibleTextLanguage, NoSceneShowsTextOutsideTheLanguageTable) {
  for (const std::string language : {"English", "Russian", "German"}) {
    for (const std::string scene : {"Menu", "Battle_Training", "Bonus_Range", "Battle_Plains", "Battle_Town"}) {
      SCOPED_TRACE(language + " / " + scene);
      FreshInstall(language);
      Start(scene);
      ASSERT_EQ(Language::GetLanguage(), language);
      const Table table(language);
      // A tank is named after its spawn point.
      std::set<std::string> tankNames;
      for (Spawner_CS* spawner : world().FindObjectsOfType<Spawner_CS>(true)) tankNames.insert(spawner->gameObject().name());
      for (ID_Control_CS* tank : world().FindObjectsOfType<ID_Control_CS>(true)) tankNames.insert(tank->gameObject().name());
      // Line by line: a text of several lines may join several of the table's values.
      auto check = [&](const std::string& where, const std::string& text) {
        for (size_t from = 0; from <= text.size();) {
          const size_t end = std::min(text.find('\n', from), text.size());
          const std::string line = text.substr(from, end - from);
          from = end + 1;
          if (!HasWords(line) || table.Has(line)) continue;
          bool named = false;
          for (const std::string& name : tankNames) named = named || line.find(name) != std::string::npos;
          if (!named) ADD_FAILURE() << where << " shows \"" << line << "\", which is not in the " << language << " table";
        }
      };
      // Looked at twice: while the opening message shows, and once it has settled.
      for (float seconds : {1.2f, 2.0f}) {
        StepSeconds(seconds);
        for (Text* text : world().FindObjectsOfType<Text>())
          if (text->enabled() && OnShownCanvas(*text)) check(text->gameObject().path(), text->text());
        for (TextMesh* sign : world().FindObjectsOfType<TextMesh>())
          if (sign->enabled()) check(sign->gameObject().path(), sign->text());
      }
    }
  }
}

}  // namespace
}  // namespace tb::test
