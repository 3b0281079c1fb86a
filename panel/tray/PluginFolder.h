#pragma once
// The plug-in programs the tray menu offers: one sub-folder of the plug-in
// folder per program, named like it, offered while the installation's
// configuration holds a nonzero number under its name.
#include <string>
#include <vector>

namespace vel::panel {

// The sub-folders of <exeDir><pluginFolderName>\, in listing order, whose key
// of section Application in <exeDir>AudioConfig.cfg holds a nonzero number
// (read leniently). Names are used whole, whatever their length.
std::vector<std::wstring> OfferedPlugins(const std::string& exeDir, const std::wstring& pluginFolderName);

// <exeDir><pluginFolderName>\<name>\<name>.exe
std::wstring PluginProgramPath(const std::string& exeDir, const std::wstring& pluginFolderName,
                               const std::wstring& name);

}  // namespace vel::panel
