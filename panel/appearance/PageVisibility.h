#pragma once
// Which skinned controls each page of the main window shows.
#include <string>

#include "panel/MainFormRecords.h"
#include "panel/appearance/SkinApply.h"
#include "ui/Classes.h"
#include "ui/Controls.h"

namespace vel::panel {

// Shown when the record names a picture (neither empty nor "(null)") and
// its page is 0 or `page`.
bool ImageBelongsToPage(const SkinImageRecord& record, int page);
// Shown when the record has a text (neither empty nor "(null)") and its page
// is 0 or `page`.
bool LabelBelongsToPage(const LabelTextRecord& record, int page);
void ShowImageForPage(const SkinImageRecord& record, TControl* control, int page);
void ShowLabelForPage(const LabelTextRecord& record, TControl* control, int page);

// A label of the main window and the language key of its text record.
struct LabelForKey {
  const wchar_t* label;
  const wchar_t* key;
};
extern const LabelForKey kPageLabels[];  // tested against the shown page
extern const size_t kPageLabelCount;
extern const LabelForKey kLEDPageLabels[];  // tested with the LED page's rule
extern const size_t kLEDPageLabelCount;
extern const SkinControlRecord kLEDPageImages[];
extern const size_t kLEDPageImageCount;

// Sets Visible of every skinned image and label for `page` (the callers set
// the current page themselves): the frame, the tabs on their normal pictures,
// the device pictures by readiness, the equaliser, effect, microphone and
// virtual 7.1 controls and the 3D page's pictures (two-state ones on their
// state's record, the 3D link pictures on their mode's), the labels,
// the bee check box (page 4 with `bee` 1 only) and the LED page's controls
// (their own page only while the LED page lives in the window, else tested
// against page 1, the swatches shown only then). MainLeftImage and the
// bevels are not touched.
void ShowPageControls(TComponent& owner, const SkinImageRecord* images, const LabelTextRecord* texts,
                      const SkinViewState& state, int page, int bee);

}  // namespace vel::panel
