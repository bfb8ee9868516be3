/*
 * Connects the sliders and step buttons of the editor's window to the control selected last.
 * PrepareForLayout loads a control's limits and current values into the sliders and makes it the
 * current one; from then on slider changes go straight to that control and step buttons to its
 * mark. Nothing is stored from here: the editor picks the results up from the control at its next
 * Apply. Hiding the window drops the current control, after which its inputs do nothing.
 */
#include "layout_editor/bl_LayoutPropertiesWindow.h"

#include "layout_editor/bl_LayoutMark.h"
#include "layout_editor/bl_ModifiableLayout.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace tb {

TB_DEFINE_COMPONENT(bl_LayoutPropertiesWindow,
                    .messages = {TB_MESSAGE(bl_LayoutPropertiesWindow, Move),
                                 TB_MESSAGE(bl_LayoutPropertiesWindow, TogglePropsWindow),
                                 TB_MESSAGE(bl_LayoutPropertiesWindow, ResetLayout),
                                 TB_MESSAGE(bl_LayoutPropertiesWindow, Show),
                                 TB_MESSAGE(bl_LayoutPropertiesWindow, Hide)})

void bl_LayoutPropertiesWindow::VisitFields(FieldVisitor& v) {
  v.Field("buttonMoveSteps", buttonMoveSteps);
  v.Field("content", content);
  v.Field("propsWindow", propsWindow);
  v.Field("opacitySlider", opacitySlider);
  v.Field("sizeSlider", sizeSlider);
  v.Field("visibilityImg", visibilityImg);
  v.Field("visibleIcons", visibleIcons);
}

void bl_LayoutPropertiesWindow::Awake() {
  if (Slider* s = opacitySlider.get()) {
    // The slider is remembered apart from the scene field, so OnDestroy removes the listener from
    // the very slider it was added to, even if the field has changed since.
    boundOpacity_ = s;
    opacityListener_ = s->onValueChanged.AddListener([this](float value) { OnOpacityChange(value); });
  }
  if (Slider* s = sizeSlider.get()) {
    boundSize_ = s;
    sizeListener_ = s->onValueChanged.AddListener([this](float value) { OnSizeChange(value); });
  }
}

void bl_LayoutPropertiesWindow::OnDestroy() {
  if (Slider* s = boundOpacity_.get()) s->onValueChanged.RemoveListener(opacityListener_);
  if (Slider* s = boundSize_.get()) s->onValueChanged.RemoveListener(sizeListener_);
}

void bl_LayoutPropertiesWindow::PrepareForLayout(bl_ModifiableLayout* layout) {
  if (!layout) return;
  // Setting the sliders from code may notify (or not, when a value stays the same); the flags
  // swallow exactly those notifications and are cleared afterwards, so the player's first change
  // always counts.
  internalMod = true;
  internalOpaMod = true;
  if (Slider* s = opacitySlider.get()) {
    // A slider for something the control does not allow is hidden and keeps its old limits and
    // value.
    s->gameObject().SetActive(layout->allowModifyOpacity);
    if (layout->allowModifyOpacity) {
      s->SetMinValue(layout->allowedOpacity.x);
      s->SetMaxValue(layout->allowedOpacity.y);
      s->SetValue(layout->CanvasAlpha()->alpha);
    }
  }
  if (Slider* s = sizeSlider.get()) {
    s->gameObject().SetActive(layout->allowModifySize);
    if (layout->allowModifySize) {
      s->SetMinValue(layout->allowedSizeRange.x);
      s->SetMaxValue(layout->allowedSizeRange.y);
      s->SetValue(layout->GetSizeFactor());
    }
  }
  internalMod = false;
  internalOpaMod = false;
  currentLayout = layout;
}

void bl_LayoutPropertiesWindow::OnOpacityChange(float value) {
  bl_ModifiableLayout* layout = currentLayout.get();
  if (!layout) return;
  if (internalOpaMod) {
    internalOpaMod = false;
    return;
  }
  // Takes effect on screen at once; the control's record follows only when the editor fetches it.
  layout->CanvasAlpha()->alpha = value;
}

void bl_LayoutPropertiesWindow::OnSizeChange(float value) {
  if (internalMod) {
    internalMod = false;
    return;
  }
  // The value is a factor of the authored size, not of the current one, so dragging back and forth
  // does not add up.
  if (bl_ModifiableLayout* layout = currentLayout.get()) layout->ModifySizeByFactor(value);
}

void bl_LayoutPropertiesWindow::Move(int direction) {
  bl_ModifiableLayout* layout = currentLayout.get();
  // Steps go through the mark so that it and the control move together; without a mark nothing
  // moves.
  bl_LayoutMark* mark = layout ? layout->LayoutMark() : nullptr;
  if (!mark) return;
  Vector2 delta(0, 0);
  // With the default step of 2, direction -2 gives a delta of (0, -2), which is two pixels down.
  // Other numbers are ignored.
  switch (direction) {
    case 1: delta.x = buttonMoveSteps; break;
    case -1: delta.x = -buttonMoveSteps; break;
    case 2: delta.y = buttonMoveSteps; break;
    case -2: delta.y = -buttonMoveSteps; break;
    default: return;
  }
  mark->Move(delta);
}

void bl_LayoutPropertiesWindow::TogglePropsWindow() {
  GameObject* panel = propsWindow.get();
  if (!panel) return;
  const bool show = !panel->activeSelf();
  panel->SetActive(show);
  SetIcon(show ? 0 : 1);
}

void bl_LayoutPropertiesWindow::ResetLayout() {
  bl_ModifiableLayout* layout = currentLayout.get();
  if (!layout) return;
  layout->ResetToOriginal();
  // Loads the sliders again, since they still show the size and opacity from before the reset.
  PrepareForLayout(layout);
}

void bl_LayoutPropertiesWindow::Show() {
  if (GameObject* c = content.get()) c->SetActive(true);
}

void bl_LayoutPropertiesWindow::Hide() {
  // Cutting the link first means a reset of the whole layout while the window is hidden does not
  // reach a control through it.
  currentLayout = nullptr;
  SetIcon(0);
  if (GameObject* c = content.get()) c->SetActive(false);
}

void bl_LayoutPropertiesWindow::SetIcon(int index) {
  Image* img = visibilityImg.get();
  // The cast turns a negative index into a huge one, so this single comparison rejects both ends.
  if (!img || size_t(index) >= visibleIcons.size()) return;
  img->SetSprite(visibleIcons[size_t(index)]);
}

}  // namespace tb
