/*
 * Runs an editing session for a scene's on-screen controls, from reading the stored setup to
 * writing the changed one. Controls register through a static call, and LoadSetup makes the
 * registered ones take their stored entries; a control that wakes after that does so itself.
 * Opening gives the controls marks, stops the game's time and records the current placements.
 * Apply reads the rectangles into a new setup and saves it, while Cancel puts the recorded
 * placements back. Both finish in SetActiveMarks, which keeps the time scale and raises the open
 * and close events.
 */
#include "layout_editor/bl_LayoutCustomizer.h"

#include "layout_editor/bl_LayoutMark.h"
#include "layout_editor/bl_LayoutPropertiesWindow.h"
#include "layout_editor/bl_ModifiableLayout.h"
#include "platform/object/World.h"
#include "platform/time/Time.h"
#include "platform/ui/RectTransform.h"

namespace tb {

TB_DEFINE_COMPONENT(bl_LayoutCustomizer,
                    .messages = {TB_MESSAGE(bl_LayoutCustomizer, ActiveCustomizer),
                                 TB_MESSAGE(bl_LayoutCustomizer, ApplyModifications),
                                 TB_MESSAGE(bl_LayoutCustomizer, Cancel),
                                 TB_MESSAGE(bl_LayoutCustomizer, SetAllToDefault)})

namespace {
Ref<bl_LayoutCustomizer> gInstance;
}

bl_LayoutCustomizer* bl_LayoutCustomizer::Instance() {
  // The cache outlives a scene, so a destroyed editor must not be returned; the search then
  // replaces it, or clears it when there is no world.
  if (bl_LayoutCustomizer* cached = gInstance.get(); cached && !cached->isDestroyed()) return cached;
  World* world = World::CurrentOrNull();
  gInstance = world ? world->FindObjectOfType<bl_LayoutCustomizer>() : nullptr;
  return gInstance.get();
}

bool bl_LayoutCustomizer::LoadLayoutDataFor(bl_ModifiableLayout& layout, std::shared_ptr<LayoutRectData>& outRectData) {
  bl_LayoutCustomizer* editor = Instance();
  // An editor found before its own Awake has no setup yet. The control gets false here and is
  // initialised later by LoadSetup.
  if (!editor || !editor->isSetupLoaded_) return false;
  outRectData = editor->layoutData_.GetDataFor(layout.layoutKey);
  return outRectData != nullptr;
}

void bl_LayoutCustomizer::AddLayoutMarkInstance(bl_ModifiableLayout* mark) {
  bl_LayoutCustomizer* editor = Instance();
  if (!editor || !mark) return;
  std::vector<Ref<bl_ModifiableLayout>>& list = mark->isGroup ? editor->layoutGroups_ : editor->layoutMarks_;
  // A second registration would store, reset and mark the same control twice.
  for (const Ref<bl_ModifiableLayout>& m : list)
    if (m.get() == mark) return;
  list.emplace_back(mark);
}

std::vector<bl_ModifiableLayout*> bl_LayoutCustomizer::AllLayouts() const {
  std::vector<bl_ModifiableLayout*> out;
  out.reserve(layoutGroups_.size() + layoutMarks_.size());
  for (const auto* list : {&layoutGroups_, &layoutMarks_})
    for (const Ref<bl_ModifiableLayout>& ref : *list)
      if (bl_ModifiableLayout* c = ref.get()) out.push_back(c);
  return out;
}

void bl_LayoutCustomizer::VisitFields(FieldVisitor& v) {
  v.Field("setupKey", setupKey);
  v.Field("m_onCustomizerOpen", m_onCustomizerOpen.calls);
  v.Field("m_onCustomizerClosed", m_onCustomizerClosed.calls);
  v.Field("m_onChangesApplied", m_onChangesApplied.calls);
  v.Field("markUITemplate", markUITemplate);
  v.Field("propertiesWindow", propertiesWindow);
  v.Field("content", content);
  v.Field("marksPanel", marksPanel);
}

void bl_LayoutCustomizer::Awake() {
  gInstance = this;
  LoadSetup();
  if (bl_LayoutPropertiesWindow* window = propertiesWindow.get()) window->Hide();
}

template <class F> void bl_LayoutCustomizer::ForEachControl(F&& f) {
  // A control may be removed meanwhile; its entry then reads as absent. Groups come first, so
  // their marks lie under those of their members and they are placed before them.
  for (size_t i = 0; i < layoutGroups_.size(); ++i)
    if (bl_ModifiableLayout* group = layoutGroups_[i].get()) f(*group);
  // Going by index and reading the size on each pass keeps the loop valid when a control registers
  // from inside f; an iterator could dangle once the vector grows.
  for (size_t i = 0; i < layoutMarks_.size(); ++i)
    if (bl_ModifiableLayout* control = layoutMarks_[i].get()) f(*control);
}

void bl_LayoutCustomizer::LoadSetup() {
  std::optional<LayoutSetupData> stored = LayoutSetupData::LoadSetup(setupKey);
  layoutData_ = stored ? std::move(*stored) : LayoutSetupData{};
  // Must be set before the controls are initialised: their Init comes back through
  // LoadLayoutDataFor, which refuses while this is false.
  isSetupLoaded_ = true;
  ForEachControl([](bl_ModifiableLayout& c) { c.Init(); });
  if (GameObject* c = content.get()) c->SetActive(false);
}

void bl_LayoutCustomizer::ActiveCustomizer() {
  PrepareAllMarks();
  if (bl_LayoutPropertiesWindow* window = propertiesWindow.get()) window->Hide();
  SetActiveMarks(true);
  // Runs last, once the marks lie over their controls. The records taken here are what Cancel goes
  // back to.
  FetchMarksRectTransforms();
}

void bl_LayoutCustomizer::PrepareAllMarks() {
  ForEachControl([](bl_ModifiableLayout& c) { c.Prepare(); });
}

void bl_LayoutCustomizer::FetchMarksRectTransforms() {
  ForEachControl([](bl_ModifiableLayout& c) { c.FetchRectTransform(); });
}

void bl_LayoutCustomizer::ApplyModifications() {
  // Built from nothing at each Apply, so it holds entries only for the controls present now.
  LayoutSetupData setup;
  ForEachControl([&](bl_ModifiableLayout& c) {
    // Brings the control's record up to date with its rectangle and opacity before the setup takes
    // it.
    c.FetchRectTransform();
    setup.AddData(c);
  });
  // Controls that wake after this Apply read their entry from here, so they get the new placement
  // without a reload.
  layoutData_ = setup;
  LayoutSetupData::SaveFor(setupKey, setup);
  m_onChangesApplied.Invoke(*this, "m_onChangesApplied");
  onChangesApplied.Invoke(*this, "onChangesApplied");
  SetActiveMarks(false);
}

void bl_LayoutCustomizer::Cancel() {
  ResetModifications();
  SetActiveMarks(false);
}

void bl_LayoutCustomizer::ResetModifications() {
  ForEachControl([](bl_ModifiableLayout& c) {
    // Goes through the mark because ApplyRect restores both rectangles, the mark's and the
    // control's; a control without a mark is left as it is.
    if (bl_LayoutMark* mark = c.LayoutMark()) mark->ApplyRect();
  });
}

void bl_LayoutCustomizer::SetAllToDefault() {
  ForEachControl([](bl_ModifiableLayout& c) { c.ResetToOriginal(); });
  // With a control selected, this also brings the sliders back in line with the reset values.
  if (bl_LayoutPropertiesWindow* window = propertiesWindow.get()) window->ResetLayout();
}

void bl_LayoutCustomizer::OnDestroy() {
  if (isOpen_) Time::SetTimeScale(timeScaleBeforeOpen_);
}

void bl_LayoutCustomizer::SetActiveMarks(bool active) {
  // The time scale is saved only on the change from closed to open. A second opening would
  // otherwise save the 0 set here, and closing would leave the game standing still.
  if (active && !isOpen_) {
    timeScaleBeforeOpen_ = Time::timeScale();
    Time::SetTimeScale(0);
  } else if (!active && isOpen_) {
    Time::SetTimeScale(timeScaleBeforeOpen_);
  }
  isOpen_ = active;
  if (active) {
    onOpen.Invoke(*this, "onOpen");
    m_onCustomizerOpen.Invoke(*this, "m_onCustomizerOpen");
  } else {
    onClose.Invoke(*this, "onClose");
    m_onCustomizerClosed.Invoke(*this, "m_onCustomizerClosed");
  }
  if (GameObject* c = content.get()) c->SetActive(active);
  // Controls kept inside the content (a preview of another scene's controls) are created and
  // register only once the content is first shown: give them their marks now.
  if (active) PrepareAllMarks();
  ForEachControl([active](bl_ModifiableLayout& c) {
    c.SetActiveMark(active);
    if (active) c.PositioneMark();
    if (bl_LayoutMark* mark = c.LayoutMark()) mark->SetActiveSectionUI(false);
  });
}

void bl_LayoutCustomizer::OnMarkSelected(bl_LayoutMark* mark) {
  if (!mark) return;
  // The selection objects are hidden on every mark first, so only the tapped one ends up
  // highlighted.
  if (SelectedLayout && SelectedLayout.get() == mark->LayoutEntity()) SelectedLayout = nullptr;
  ForEachControl([](bl_ModifiableLayout& c) {
    if (bl_LayoutMark* m = c.LayoutMark()) m->SetActiveSectionUI(false);
  });
  mark->SetActiveSectionUI(true);
  if (bl_LayoutPropertiesWindow* window = propertiesWindow.get()) {
    window->PrepareForLayout(mark->LayoutEntity());
    window->Show();
  }
}

}  // namespace tb
