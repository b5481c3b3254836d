#pragma once
// The seam through which the report shows its preview form: the form (the
// page viewer with navigation, zoom, printing and saving) belongs to the
// control side, which installs it at its module start-up; the report only
// lays the pages out before and clears them after. With no form installed
// (the converter, headless runs of this layer) Preview lays the pages out
// and clears them again without showing anything.

#include <functional>

#include "platform/base/SysTypes.h"

namespace tabrix {

class TCellReport;

// Shows the report's pages (MetafileList, valid for the call) modally under
// `title`; returns when the user closed it.
using TPreviewForm = std::function<void(TCellReport& report, const UnicodeString& title)>;
// Installs the form; answers the previous one.
TPreviewForm SetPreviewForm(TPreviewForm form);
// Runs the installed form; false when none is installed.
bool ExecutePreviewForm(TCellReport& report, const UnicodeString& title);

}  // namespace tabrix
