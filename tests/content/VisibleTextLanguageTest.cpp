// Every scene in every language, played for its first seconds: each text on the screen (labels of
// shown canvases and the world's text signs) is a value of that language's table (numbers filled
// into its "{0}"), or shows no words, or names a tank. A text that bypasses the table shows up
// here whoever writes it, a scene file or code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <string_view>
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

// True when `text` is `pieces` joined by numbers: an optional minus, then digits and colons
// (a count, an amount or a time such as 1:06).
bool JoinedByNumbers(std::string_view text, const std::vector<std::string>& pieces, size_t piece = 0) {
  const std::string& literal = pieces[piece];
  if (text.substr(0, literal.size()) != literal) return false;
  text.remove_prefix(literal.size());
  if (piece + 1 == pieces.size()) return text.empty();
  size_t at = text.starts_with('-') ? 1 : 0;
  while (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == ':')) {
    ++at;
    if (JoinedByNumbers(text.substr(at), pieces, piece + 1)) return true;
  }
  return false;
}

// The language's table as exact texts and, for values with "{0}", as pieces joined by numbers.
struct Table {
  std::set<std::string> exact;
  std::vector<std::vector<std::string>> patterns;
  explicit Table(const std::string& language) {
    for (const std::string& key : Language::GetAllKeys()) {
      std::optional<std::string> value = Language::GetKeyValue(language, key);
      if (!value || value->empty()) continue;
      exact.insert(*value);
      if (value->find("{0}") == std::string::npos) continue;
      std::vector<std::string> pieces;
      size_t from = 0;
      for (size_t at; (at = value->find("{0}", from)) != std::string::npos; from = at + 3)
        pieces.push_back(value->substr(from, at - from));
      pieces.push_back(value->substr(from));
      patterns.push_back(std::move(pieces));
    }
  }
  bool Has(const std::string& text) const {
    if (exact.count(text)) return true;
    for (const std::vector<std::string>& p : patterns)
      if (JoinedByNumbers(text, p)) return true;
    return false;
  }
};

bool OnShownCanvas(const Text& text) {
  for (const Transform* t = &text.transform(); t; t = t->parent())
    if (const Canvas* c = t->gameObject().GetComponent<Canvas>(); c && !c->enabled()) return false;
  return true;
}

class VisibleTextLanguage : public ContentFixture, public testing::WithParamInterface<std::string> {};

TEST_P(VisibleTextLanguage, NoSceneShowsTextOutsideTheLanguageTable) {
  const std::string& language = GetParam();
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

INSTANTIATE_TEST_SUITE_P(EveryLanguage, VisibleTextLanguage, testing::Values("English", "Russian", "German"));

}  // namespace
}  // namespace tb::test
