#pragma once
// The on-screen control layout editor of a scene. When created it reads the stored setup for
// setupKey (see LayoutSetupData) and applies it to every registered control; opening it shows a
// mark over each control, which the player drags and selects; Apply stores every control's
// placement, Cancel returns them to where they were when the editor opened (opacity changes
// stay), Reset all returns them to their authored placement (stored only at the next Apply).
//
// Scene buttons call the operations by name: "ActiveCustomizer", "ApplyModifications",
// "Cancel", "SetAllToDefault".
//
// While the editor is open the game's time stands still (time scale 0), so a battle waits for the
// player; closing it (or the scene ending) gives back the time scale it found.
#include <memory>
#include <string>
#include <vector>

#include "layout_editor/LayoutSetupData.h"
#include "layout_editor/bl_LayoutBase.h"
#include "platform/ui/UIEvent.h"

namespace tb {

class RectTransform;
class bl_LayoutMark;
class bl_LayoutPropertiesWindow;
class bl_ModifiableLayout;

class bl_LayoutCustomizer : public bl_LayoutBase {
  TB_COMPONENT(bl_LayoutCustomizer, bl_LayoutBase)
 public:
  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  // Per-scene values.
  std::string setupKey = "default";
  UIEvent m_onCustomizerOpen, m_onCustomizerClosed, m_onChangesApplied;
  Ref<bl_LayoutMark> markUITemplate;  // copied for each control
  Ref<bl_LayoutPropertiesWindow> propertiesWindow;  // optional
  Ref<GameObject> content;  // the editor overlay, shown only while editing
  Ref<RectTransform> marksPanel;  // parent of the marks

  // Code events, raised with the scene-bound ones.
  UIEvent onOpen, onClose, onChangesApplied;

  // Compared with a tapped mark's control and cleared on a match; nothing sets it.
  Ref<bl_ModifiableLayout> SelectedLayout;
  bool IsSetupLoaded() const { return isSetupLoaded_; }
  const LayoutSetupData& LayoutData() const { return layoutData_; }
  // The registered controls, in registration order (groups not included).
  const std::vector<Ref<bl_ModifiableLayout>>& layoutMarks() const { return layoutMarks_; }
  // The registered groups (bl_ModifiableLayout::isGroup), in registration order.
  const std::vector<Ref<bl_ModifiableLayout>>& layoutGroups() const { return layoutGroups_; }
  // Every registered group, then every registered control; absent ones left out. Everything the
  // editor stores, resets and places goes over this list, so a group comes before its members.
  std::vector<bl_ModifiableLayout*> AllLayouts() const;

  // The scene's editor: the cached one, else the first found among the active objects.
  static bl_LayoutCustomizer* Instance();
  // The stored entry for the layout's key once the setup is loaded; false without one.
  static bool LoadLayoutDataFor(bl_ModifiableLayout& layout, std::shared_ptr<LayoutRectData>& outRectData);
  // Registers a control (or a group) with the scene's editor (once; nothing without an editor).
  static void AddLayoutMarkInstance(bl_ModifiableLayout* mark);

  void LoadSetup();
  void ActiveCustomizer();
  void ApplyModifications();
  void Cancel();
  void ResetModifications();
  void SetAllToDefault();
  void SetActiveMarks(bool active);
  void PrepareAllMarks();
  void FetchMarksRectTransforms();
  void OnMarkSelected(bl_LayoutMark* mark);

 private:
  template <class F> void ForEachControl(F&& f);

  // Run-time state.
  LayoutSetupData layoutData_;
  bool isSetupLoaded_ = false;
  bool isOpen_ = false;
  float timeScaleBeforeOpen_ = 1;
  std::vector<Ref<bl_ModifiableLayout>> layoutMarks_;
  std::vector<Ref<bl_ModifiableLayout>> layoutGroups_;
};

}  // namespace tb
