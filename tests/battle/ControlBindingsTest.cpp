// The player's bindings over the asset's: the actions and their cells, choices written to a real
// store and read back, and hostile stored values, each warned about by its store key and replaced
// by the default.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include "battle/ControlBindings.h"
#include "platform/input/KeyCodes.h"
#include "platform/log/Log.h"
#include "platform/storage/KeyValueStore.h"
#include "support/TempDir.h"

namespace tb::test {
namespace {

// Ten bindings on five targets. The tests address actions by position, in the order in which each
// target first appears here: 0 Button_Forward, 1 Button_Fire, 2 Button_Stop, 3 Button_Aim, 4 the
// pressed tab key. Moving an entry can shift those positions, and putting left ctrl before f would
// change which key counts as Fire's first.
constexpr const char* kBindings = R"({"bindings": [
  {"key": "w", "control": "Button_Forward"}, {"key": "f", "control": "Button_Fire"},
  {"key": "left ctrl", "control": "Button_Fire"}, {"key": "space", "control": "Button_Stop"},
  {"mouse": "right", "control": "Button_Aim"}, {"gamepad": "a", "control": "Button_Fire"},
  {"gamepad": "b", "control": "Button_Stop"}, {"gamepad": "lefty-", "control": "Button_Forward"},
  {"gamepad": "lefttrigger", "control": "Button_Aim"}, {"gamepad": "rightshoulder", "pressKey": "tab"}]})";

// Gives each test freshly parsed defaults and a new store in its own folder. The store is declared
// after dir, so it is destroyed before the folder object it lives in.
class ControlBindingsTest : public ::testing::Test {
 protected:
  // The ASSERT macros return on failure, so they need a void function such as this one. A failure
  // here also keeps the test body from running on an empty store pointer.
  void SetUp() override {
    Result<InputBindings> parsed = InputBindings::Parse(kBindings, "bindings.json");
    ASSERT_TRUE(parsed) << parsed.error();
    defaults = *parsed;
    Result<std::unique_ptr<KeyValueStore>> opened = KeyValueStore::Open(dir.path() / "prefs.sqlite");
    ASSERT_TRUE(opened) << opened.error();
    store = std::move(*opened);
  }
  // What the action's column holds in bindings, as the file names it ("" for none).
  static std::string Cell(const InputBindings& bindings, std::string_view id, BindingColumn column) {
    // The action's indexes point into the list of the same bindings object, so the actions are
    // worked out anew on each call instead of being kept across changes.
    for (const BindingAction& a : ControlBindings::ActionsOf(bindings)) {
      if (a.id != id) continue;
      // A negative index means that the action has nothing in that column.
      const int index = column == BindingColumn::Key ? a.keyIndex : a.padIndex;
      if (index < 0) return "";
      const InputBinding& b = bindings.bindings[size_t(index)];
      // A mouse button appears in the key column and is reduced to the word mouse, whichever
      // button it is.
      return b.source == BindingSource::MouseButton ? "mouse" : SourceFileName(b);
    }
    // Differs from the empty cell, so a misspelt id cannot pass a check that expects "".
    return "<no action>";
  }
  // EXPECT is used because ASSERT cannot return from a function with a result; a name that fails
  // to parse marks the test as failed but still returns a binding.
  static InputBinding Key(const char* name) {
    InputBinding b;
    EXPECT_TRUE(ParseKeySource(name, b)) << name;
    return b;
  }
  static InputBinding Pad(const char* name) {
    InputBinding b;
    EXPECT_TRUE(ParseGamepadSource(name, b)) << name;
    return b;
  }

  TempDir dir;
  InputBindings defaults;
  std::unique_ptr<KeyValueStore> store;
};

TEST_F(ControlBindingsTest, EachTargetIsOneActionWithItsFirstKeyAndItsFirstButtonOrTrigger) {
  const std::vector<BindingAction> actions = ControlBindings::ActionsOf(defaults);
  ASSERT_EQ(actions.size(), 5u);
  EXPECT_EQ(actions[0].id, "Button_Forward");
  EXPECT_EQ(actions[1].labelKey, "controls.button_fire");
  // A binding that presses a key instead of working a control gets its id from that key: pressKey
  // tab becomes press_tab.
  EXPECT_EQ(actions[4].id, "press_tab");
  EXPECT_EQ(Cell(defaults, "Button_Fire", BindingColumn::Key), "f");
  EXPECT_EQ(Cell(defaults, "Button_Fire", BindingColumn::Gamepad), "a");
  EXPECT_EQ(Cell(defaults, "Button_Forward", BindingColumn::Gamepad), "") << "a stick direction is no button";
  EXPECT_EQ(Cell(defaults, "Button_Aim", BindingColumn::Key), "mouse");
  EXPECT_EQ(Cell(defaults, "Button_Aim", BindingColumn::Gamepad), "lefttrigger");
  EXPECT_EQ(Cell(defaults, "press_tab", BindingColumn::Key), "");
}

TEST_F(ControlBindingsTest, ChoicesAreStoredAsNamesOnlyWhereTheyDifferAndComeBackInAnyOrder) {
  InputBindings mine = defaults;
  std::vector<BindingAction> actions = ControlBindings::ActionsOf(mine);
  // Stop leaves Space and Fire takes it: fine together, whichever the store lists first.
  ControlBindings::Set(mine, actions[2], BindingColumn::Key, Key("x"));
  // Asked of mine, where Stop has already moved to x. In the defaults Space still belongs to Stop,
  // so the order of these steps matters. An empty answer means that the choice is allowed.
  ASSERT_EQ(ControlBindings::Refusal(mine, actions[1], BindingColumn::Key, Key("space")), "");
  ControlBindings::Set(mine, actions[1], BindingColumn::Key, Key("space"));
  ControlBindings::Set(mine, actions[3], BindingColumn::Key, Key("e"));         // Aim: a key beside the mouse
  ControlBindings::Set(mine, actions[0], BindingColumn::Gamepad, Pad("dpup"));  // Forward had no button
  ControlBindings::Set(mine, actions[1], BindingColumn::Gamepad, Pad("righttrigger"));
  ASSERT_TRUE(ControlBindings::Save(defaults, mine, *store));
  // A store key is binding.key. or binding.pad. followed by the action's id, one entry per changed
  // cell.
  EXPECT_EQ(store->GetString("binding.key.Button_Fire"), "space");
  EXPECT_EQ(store->GetString("binding.key.Button_Stop"), "x");
  EXPECT_EQ(store->GetString("binding.pad.Button_Fire"), "righttrigger");
  EXPECT_FALSE(store->HasKey("binding.pad.Button_Stop")) << "defaults are not stored";

  // The stored choices have to be judged together: checked one by one over the defaults, Fire's
  // space would clash with Stop's default space whenever Fire was read first.
  const InputBindings back = ControlBindings::WithStored(defaults, *store);
  EXPECT_EQ(Cell(back, "Button_Fire", BindingColumn::Key), "space");
  EXPECT_EQ(Cell(back, "Button_Stop", BindingColumn::Key), "x");
  EXPECT_EQ(Cell(back, "Button_Aim", BindingColumn::Key), "e");
  EXPECT_EQ(Cell(back, "Button_Forward", BindingColumn::Gamepad), "dpup");
  EXPECT_EQ(Cell(back, "Button_Fire", BindingColumn::Gamepad), "righttrigger");
  // The mouse button and the second key stay where they were.
  int mouseAim = 0, ctrlFire = 0;
  // Goes through the raw list because a cell shows one binding per column: Aim's now shows e,
  // though the right mouse button must still be bound as well.
  for (const InputBinding& b : back.bindings) {
    mouseAim += b.source == BindingSource::MouseButton && b.control == "Button_Aim";
    ctrlFire += b.source == BindingSource::Key && b.code == KeyCodeFromName("left ctrl") && b.control == "Button_Fire";
  }
  EXPECT_EQ(mouseAim, 1);
  EXPECT_EQ(ctrlFire, 1);

  ASSERT_TRUE(ControlBindings::Reset(defaults, *store));
  EXPECT_FALSE(store->HasKey("binding.key.Button_Fire"));
  EXPECT_EQ(Cell(ControlBindings::WithStored(defaults, *store), "Button_Fire", BindingColumn::Key), "f");
}

TEST_F(ControlBindingsTest, HostileStoredValuesWarnNamingTheKeyAndLeaveTheDefault) {
  // The variant lets a case store a value of the wrong type, an integer where a name belongs. The
  // warning is a part of the expected text, not the whole line.
  struct Case {
    const char* key;
    std::variant<int, std::string> value;
    const char* warning;
  };
  // The cases cover both columns: wrong type, unknown name, a key the game keeps, and a source
  // held by another action (w by Forward, b by Stop). A trigger takes no direction sign, so
  // lefttrigger- fails although the stick's lefty- parses.
  const Case cases[] = {
      {"binding.key.Button_Fire", 7, "\"binding.key.Button_Fire\" is not a name"},
      {"binding.key.Button_Fire", "", "\"binding.key.Button_Fire\": \"\" is not a key name"},
      {"binding.key.Button_Fire", "rocket launcher", "\"binding.key.Button_Fire\": \"rocket launcher\" is not a key name"},
      {"binding.key.Button_Fire", "'; DROP TABLE kv; --", "is not a key name"},
      {"binding.key.Button_Fire", std::string(5000, 'f'), "\"binding.key.Button_Fire\""},
      {"binding.key.Button_Fire", "escape", "\"binding.key.Button_Fire\": \"escape\" is kept for the game itself"},
      {"binding.key.Button_Fire", "w", "\"binding.key.Button_Fire\": \"w\" is already used by another action"},
      {"binding.pad.Button_Fire", 0, "\"binding.pad.Button_Fire\" is not a name"},
      {"binding.pad.Button_Fire", "rocket", "\"binding.pad.Button_Fire\": \"rocket\" is not a gamepad button or axis"},
      {"binding.pad.Button_Fire", "lefttrigger-", "is not a gamepad button or axis"},
      {"binding.pad.Button_Fire", "b", "\"binding.pad.Button_Fire\": \"b\" is already used by another action"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    // Clears the previous case's entry; otherwise a bad value under the other column's key would
    // add a second warning.
    ASSERT_TRUE(store->DeleteAll());
    if (const int* i = std::get_if<int>(&c.value)) store->SetInt(c.key, *i);
    else store->SetString(c.key, std::get<std::string>(c.value));
    // Starts after the store is written, so the count covers what WithStored logs.
    log::Capture log;
    const InputBindings got = ControlBindings::WithStored(defaults, *store);
    EXPECT_EQ(log.Count(log::Level::Warning), 1);
    EXPECT_TRUE(log.Contains(c.warning)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    EXPECT_EQ(Cell(got, "Button_Fire", BindingColumn::Key), "f");
    EXPECT_EQ(Cell(got, "Button_Fire", BindingColumn::Gamepad), "a");
    // A refused value neither adds a binding nor drops the default it was meant to replace.
    EXPECT_EQ(got.bindings.size(), defaults.bindings.size());
    EXPECT_EQ(store->HasKey(c.key), true) << "reading changes nothing in the store";
  }
}

TEST_F(ControlBindingsTest, RefusalsNameTheActionInTheWayOrTheGamesOwnKeys) {
  const std::vector<BindingAction> actions = ControlBindings::ActionsOf(defaults);
  const BindingAction& fire = actions[1];
  // The answer is the label key of the action in the way, kReserved for a key of the game's own,
  // or an empty string when the choice is free.
  EXPECT_EQ(ControlBindings::Refusal(defaults, fire, BindingColumn::Key, Key("w")), "controls.button_forward");
  EXPECT_EQ(ControlBindings::Refusal(defaults, fire, BindingColumn::Key, Key("tab")), ControlBindings::kReserved);
  EXPECT_EQ(ControlBindings::Refusal(defaults, fire, BindingColumn::Key, Key("left ctrl")), "") << "its own second key";
  EXPECT_EQ(ControlBindings::Refusal(defaults, fire, BindingColumn::Gamepad, Pad("rightshoulder")), "controls.press_tab");
  // A stick direction leaves the gamepad cell empty, yet it still counts as taken by Forward.
  EXPECT_EQ(ControlBindings::Refusal(defaults, fire, BindingColumn::Gamepad, Pad("lefty-")), "controls.button_forward");
  EXPECT_EQ(ControlBindings::Refusal(defaults, fire, BindingColumn::Gamepad, Pad("x")), "");
}

TEST(ControlBindingsNames, CellsShowShortReadableNames) {
  const std::pair<const char*, const char*> keys[] = {{"f", "F"}, {"left ctrl", "Left Ctrl"}, {"space", "Space"}};
  for (const auto& [file, shown] : keys) {
    InputBinding b;
    ASSERT_TRUE(ParseKeySource(file, b));
    EXPECT_EQ(ControlBindings::DisplayName(b), shown);
  }
  // Gamepad names are not just capitalised like the keys: triggers and shoulders become short
  // forms, and the D-pad direction an arrow.
  const std::pair<const char*, const char*> pads[] = {
      {"a", "A"}, {"start", "Start"}, {"righttrigger", "RT"}, {"rightshoulder", "RB"}, {"dpup", "D-pad \u2191"}};
  for (const auto& [file, shown] : pads) {
    InputBinding b;
    ASSERT_TRUE(ParseGamepadSource(file, b));
    EXPECT_EQ(ControlBindings::DisplayName(b), shown);
  }
}

}  // namespace
}  // namespace tb::test
