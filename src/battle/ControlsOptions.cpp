/*
 * Runs a page of rebinding rows, each pairing one entry of actions_ with the entry of rows_ at the
 * same index. A click on a cell goes to Begin, which opens a capture on the input system; Update
 * polls it every frame and hands the result to Take, which cancels, waits again, refuses or binds
 * and saves. waiting_, waitAction_ and waitColumn_ say which single cell is listening. Refresh
 * redraws every cell from that state and the live bindings, so it has to follow a change to
 * either.
 */
#include "battle/ControlsOptions.h"

#include <algorithm>

#include "localization/Language.h"
#include "platform/input/InputSystem.h"
#include "platform/input/KeyCodes.h"
#include "platform/log/Log.h"
#include "platform/object/World.h"
#include "platform/scenes/Prefabs.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace tb {

TB_DEFINE_COMPONENT(ControlsOptions, .messages = {TB_MESSAGE(ControlsOptions, Reset_Bindings)})

namespace {

// Falls back to the English text when the language table has no entry for the key.
std::string Tr(std::string_view key, std::string_view english) {
  return Language::LoadJson(key).value_or(std::string(english));
}

// format with "{0}" and "{1}" replaced.
std::string Fill(std::string format, std::string_view a, std::string_view b = {}) {
  // Only the first occurrence of each mark is replaced, and a format without a mark stays as it
  // is. "{0}: {1}" with "Fire" and "F" gives "Fire: F".
  for (const auto& [mark, value] : {std::pair<std::string_view, std::string_view>{"{0}", a}, {"{1}", b}})
    if (const size_t at = format.find(mark); at != std::string::npos) format.replace(at, mark.size(), value);
  return format;
}

// A cell's name shrinks (to no less than kMinCellFont) until it fits the cell's width.
constexpr int kMinCellFont = 11;
void SetFitted(Text& t, int fontSize, std::string text) {
  t.SetText(std::move(text));
  // Starting from the full size each time lets a short name grow back after a long one was shrunk.
  // From 16 the loop takes at most five steps, down to 11.
  t.fontSize = fontSize;
  const auto* rect = dynamic_cast<const RectTransform*>(&t.transform());
  if (!rect) return;
  while (t.fontSize > kMinCellFont && t.preferredSize().x > rect->size().x) --t.fontSize;
}

template <class T> T* ChildComponent(GameObject& row, std::string_view path) {
  Transform* t = row.transform().Find(path);
  return t ? t->gameObject().GetComponent<T>() : nullptr;
}

}  // namespace

void ControlsOptions::VisitFields(FieldVisitor& v) {
  v.Field("rowPrefab", rowPrefab);
  v.Field("list", list);
  v.Field("messageText", messageText);
  v.Field("cellColor", cellColor);
  v.Field("waitingColor", waitingColor);
}

InputSystem* ControlsOptions::Input() const { return World::Current().GetSystem<InputSystem>(); }

void ControlsOptions::Start() {
  if (!built_) BuildRows();
  Refresh();
}

void ControlsOptions::BuildRows() {
  // Set before the checks below, so a failed build is not tried again by a later Start.
  built_ = true;
  InputSystem* input = Input();
  if (!input) return;
  if (!rowPrefab) {
    log::Error("ControlsOptions on {}: rowPrefab: no row template", gameObject().path());
    return;
  }
  actions_ = ControlBindings::ActionsOf(input->bindings());
  Transform* parent = list ? list.get() : &transform();
  for (size_t i = 0; i < actions_.size(); ++i) {
    GameObject* row = Instantiate(rowPrefab, parent);
    if (!row) break;
    row->SetName("Row_" + actions_[i].id);
    Button* key = ChildComponent<Button>(*row, "Key");
    Button* pad = ChildComponent<Button>(*row, "Pad");
    Text* label = ChildComponent<Text>(*row, "Label");
    if (!key || !pad || !label) {
      log::Error("ControlsOptions on {}: rowPrefab: template {} needs a Text \"Label\" and Buttons \"Key\" and \"Pad\"",
                 gameObject().path(), rowPrefab.name());
      // Drops the unusable row and cuts actions_ to the rows already finished, so both lists stay
      // equally long. A template that fails on the first row leaves both empty.
      Destroy(row);
      rowPrefab = {};
      actions_.resize(rows_.size());
      break;
    }
    label->SetText(Label(i));
    // The captured index stays right because each pass either adds exactly one row or leaves the
    // loop, and rows are never removed or reordered afterwards.
    key->onClick.AddListener([this, i] { Begin(i, BindingColumn::Key); });
    pad->onClick.AddListener([this, i] { Begin(i, BindingColumn::Gamepad); });
    // Read from the fresh row before Refresh can shrink its text, so this is the template's own
    // size.
    if (Text* t = ChildComponent<Text>(*row, "Key/Text")) cellFont_ = t->fontSize;
    rows_.push_back({ChildComponent<Text>(*row, "Key/Text"), ChildComponent<Text>(*row, "Pad/Text"),
                     key->gameObject().GetComponent<Image>(), pad->gameObject().GetComponent<Image>()});
  }
}

std::string ControlsOptions::Label(size_t action) const {
  return Tr(actions_[action].labelKey, actions_[action].id);
}

std::string ControlsOptions::Shown(size_t action, BindingColumn column) const {
  const InputSystem* input = Input();
  const BindingAction& a = actions_[action];
  const int index = column == BindingColumn::Key ? a.keyIndex : a.padIndex;
  // A "press_" action may have no key binding of its own; its cell then names the key the game
  // reads instead of showing "-".
  if (column == BindingColumn::Key && index < 0 && a.pressKey) {
    // The key itself, which the game reads.
    InputBinding key;
    key.code = a.pressKey;
    return ControlBindings::DisplayName(key);
  }
  if (!input || index < 0 || size_t(index) >= input->bindings().bindings.size()) return Tr("controls.none", "-");
  const InputBinding& b = input->bindings().bindings[size_t(index)];
  if (b.source == BindingSource::MouseButton) {
    static constexpr const char* kMouse[] = {"left", "right", "middle"};
    // A button code outside 0..2 is named as the left button, which keeps the array access in
    // range.
    const char* name = b.code >= 0 && b.code < 3 ? kMouse[b.code] : "left";
    return Tr(std::string("controls.mouse_") + name, std::string("Mouse ") + name);
  }
  return ControlBindings::DisplayName(b);
}

void ControlsOptions::Refresh() {
  for (size_t i = 0; i < rows_.size(); ++i) {
    // At most one cell matches, since a single action and column are remembered; it shows "..." in
    // waitingColor until the wait ends.
    const bool keyWaits = waiting_ && waitAction_ == i && waitColumn_ == BindingColumn::Key;
    const bool padWaits = waiting_ && waitAction_ == i && waitColumn_ == BindingColumn::Gamepad;
    if (Text* t = rows_[i].keyText.get()) SetFitted(*t, cellFont_, keyWaits ? "..." : Shown(i, BindingColumn::Key));
    if (Text* t = rows_[i].padText.get()) SetFitted(*t, cellFont_, padWaits ? "..." : Shown(i, BindingColumn::Gamepad));
    if (Image* image = rows_[i].keyImage.get()) image->SetColor(keyWaits ? waitingColor : cellColor);
    if (Image* image = rows_[i].padImage.get()) image->SetColor(padWaits ? waitingColor : cellColor);
  }
}

void ControlsOptions::Say(std::string text) {
  if (Text* t = messageText.get()) t->SetText(std::move(text));
}

void ControlsOptions::Begin(size_t action, BindingColumn column) {
  InputSystem* input = Input();
  if (!input || action >= actions_.size()) return;
  // A second click on the listening cell cancels. A click on another cell skips this and moves the
  // wait there, starting a new capture.
  if (waiting_ && waitAction_ == action && waitColumn_ == column) {
    StopWaiting();
    Say(Tr("controls.cancelled", "Nothing changed"));
    return;
  }
  waiting_ = true;
  waitAction_ = action;
  waitColumn_ = column;
  input->BeginCapture();
  Say(Fill(column == BindingColumn::Key ? Tr("controls.press_key", "Press a key for {0} (Escape cancels)")
                                        : Tr("controls.press_button", "Press a gamepad button for {0} (Escape cancels)"),
           Label(action)));
  Refresh();
}

void ControlsOptions::StopWaiting() {
  // Does nothing unless this page is waiting, so OnDisable and Reset_Bindings can call it at any
  // time without cancelling a capture that is not this page's.
  if (!waiting_) return;
  waiting_ = false;
  if (InputSystem* input = Input()) input->CancelCapture();
  Refresh();
}

void ControlsOptions::OnDisable() { StopWaiting(); }

void ControlsOptions::Update() {
  if (!waiting_) return;
  InputSystem* input = Input();
  if (!input) return;
  // The captured input is asked for first; only when there is none does a closed capture mean that
  // the wait ended elsewhere.
  if (std::optional<InputBinding> taken = input->TakeCaptured()) {
    Take(*taken);
  } else if (!input->capturing()) {
    // Someone else closed the capture.
    waiting_ = false;
    Refresh();
  }
}

void ControlsOptions::Take(const InputBinding& source) {
  InputSystem* input = Input();
  waiting_ = false;
  // Tested before the kind of input, so Escape on the keyboard also cancels a wait for a gamepad
  // button.
  if (source.source == BindingSource::Key && source.code == KeyCode::Escape) {
    Say(Tr("controls.cancelled", "Nothing changed"));
    Refresh();
    return;
  }
  const bool wantsKey = waitColumn_ == BindingColumn::Key;
  // For example, a gamepad button pressed while a key cell waits changes nothing. The capture has
  // delivered its input, so a new one is begun; the cell still shows "...", so no Refresh is
  // needed.
  if (wantsKey != (source.source == BindingSource::Key)) {
    // The other kind of input: keep waiting for the right one.
    waiting_ = true;
    input->BeginCapture();
    return;
  }
  // Works on a copy: a refused input leaves the live bindings untouched, and Set's change takes
  // effect only through SetBindings.
  InputBindings bindings = input->bindings();
  BindingAction& action = actions_[waitAction_];
  const std::string shown = ControlBindings::DisplayName(source);
  const std::string refusal = ControlBindings::Refusal(bindings, action, waitColumn_, source);
  if (refusal == ControlBindings::kReserved) {
    Say(Fill(Tr("controls.reserved", "{0} is kept for the game itself"), shown));
  } else if (!refusal.empty()) {
    // Refusal answers with the label key of the action in the way, which is looked up here to show
    // its translated name; without a match the key itself is shown.
    const auto user = std::find_if(actions_.begin(), actions_.end(),
                                   [&](const BindingAction& a) { return a.labelKey == refusal; });
    const std::string userName = user != actions_.end() ? Label(size_t(user - actions_.begin())) : refusal;
    Say(Fill(Tr("controls.taken", "{0} is already used by {1}"), shown, userName));
  } else {
    // Set also updates the indices in action, which refers into actions_, so the Refresh at the
    // end finds the new binding.
    ControlBindings::Set(bindings, action, waitColumn_, source);
    input->SetBindings(bindings);
    // Compared with the asset's bindings, so only real differences are stored. The binding is
    // already in force here; a failed save changes the message but does not undo it.
    if (ControlBindings::Save(input->assetBindings(), input->bindings(), KeyValueStore::Instance()))
      Say(Fill(Tr("controls.bound", "{0}: {1}"), Label(waitAction_), shown));
    else
      Say(Tr("controls.not_saved", "Could not be saved"));
  }
  Refresh();
}

void ControlsOptions::Reset_Bindings() {
  InputSystem* input = Input();
  if (!input) return;
  // Ends the wait first, so that a later key press is not bound on top of the restored defaults.
  StopWaiting();
  const bool saved = ControlBindings::Reset(input->assetBindings(), KeyValueStore::Instance());
  input->SetBindings(input->assetBindings());
  // The indices in the old actions belong to the replaced bindings, so they are worked out again.
  // The rows are not rebuilt, hence the cut to their number.
  actions_ = ControlBindings::ActionsOf(input->bindings());
  actions_.resize(std::min(actions_.size(), rows_.size()));
  Say(saved ? Tr("controls.reset_done", "Default controls restored") : Tr("controls.not_saved", "Could not be saved"));
  Refresh();
}

}  // namespace tb
