#pragma once
// The names of the setup package's AudioConfig.cfg that the installer joins
// into paths: each must stay inside the folder it is joined to
// (support/PlainName.h), and the required ones may not be empty.
#include <string>

#include "support/AudioConfig.h"

namespace vel::setup {

// True when every such name of the record, and [Install]
// InstallBackgroundFileName of the package's AudioConfig.cfg (which the
// record does not hold), follows the rule. Each name that does not is
// logged with its section, key and value.
bool PackageNamesArePlain(const installer::AudioConfigInfo& config);

}  // namespace vel::setup
