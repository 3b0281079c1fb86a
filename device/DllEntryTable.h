#pragma once
// The vendor device library reached through a table of function pointers.
//
// DllEntryTable: the control panel's table, one slot per export (116),
// named after the export with the prefix "fn". vel::effect::DllEntryTable:
// the effect switcher's table, the same without DLLNX_WriteI2C_ByMode and
// DLLNX_ReadI2C_ByMode (114). Slots hold null until bound; a table may be
// called through only after its binding returned 0. Each program binds its
// table with its Open_DLLNX_UsbAudio47xx; both run the one binder below.
#include <windows.h>

#include <cstddef>
#include <iterator>
#include <string>

#include "device/VendorExports.h"
#include "device/VendorLibraryTypes.h"

// The file name the programs bind by; no folder, so Windows' library search
// order applies (the program's own folder first).
constexpr const wchar_t* kVendorLibraryFileName = L"DLLNX_UsbAudio47xx_x32.dll";

// --- Slot layout ------------------------------------------------------------
// VEL_SLOT_IN_<slot>_<group>(code) keeps `code` when an export of that slot
// column belongs to that group of the layout (Main, then EqDb, then Last).
#define VEL_SLOT_IN_Main_Main(code) code
#define VEL_SLOT_IN_Main_EqDb(code)
#define VEL_SLOT_IN_Main_Last(code)
#define VEL_SLOT_IN_EqDb_Main(code)
#define VEL_SLOT_IN_EqDb_EqDb(code) code
#define VEL_SLOT_IN_EqDb_Last(code)
#define VEL_SLOT_IN_Last_Main(code)
#define VEL_SLOT_IN_Last_EqDb(code)
#define VEL_SLOT_IN_Last_Last(code) code
// VEL_TABLE_HAS_<tables>_<program>(code) keeps `code` when that program's table has the export.
#define VEL_TABLE_HAS_All_Panel(code) code
#define VEL_TABLE_HAS_All_Effect(code) code
#define VEL_TABLE_HAS_Panel_Panel(code) code
#define VEL_TABLE_HAS_Panel_Effect(code)

#define VEL_TABLE_SLOT(program, group, name, slot, tables, kind) \
  VEL_TABLE_HAS_##tables##_##program(                           \
      VEL_SLOT_IN_##slot##_##group(VEL_VENDOR_PROC(name, kind)* fn##name = nullptr;))

#define VEL_PANEL_SLOT_MAIN(name, slot, tables, kind) VEL_TABLE_SLOT(Panel, Main, name, slot, tables, kind)
#define VEL_PANEL_SLOT_EQDB(name, slot, tables, kind) VEL_TABLE_SLOT(Panel, EqDb, name, slot, tables, kind)
#define VEL_PANEL_SLOT_LAST(name, slot, tables, kind) VEL_TABLE_SLOT(Panel, Last, name, slot, tables, kind)
#define VEL_EFFECT_SLOT_MAIN(name, slot, tables, kind) VEL_TABLE_SLOT(Effect, Main, name, slot, tables, kind)
#define VEL_EFFECT_SLOT_EQDB(name, slot, tables, kind) VEL_TABLE_SLOT(Effect, EqDb, name, slot, tables, kind)
#define VEL_EFFECT_SLOT_LAST(name, slot, tables, kind) VEL_TABLE_SLOT(Effect, Last, name, slot, tables, kind)

struct DllEntryTable {
  VEL_VENDOR_EXPORTS(VEL_PANEL_SLOT_MAIN)
  VEL_VENDOR_EXPORTS(VEL_PANEL_SLOT_EQDB)
  VEL_VENDOR_EXPORTS(VEL_PANEL_SLOT_LAST)
};

namespace vel::effect {
struct DllEntryTable {
  VEL_VENDOR_EXPORTS(VEL_EFFECT_SLOT_MAIN)
  VEL_VENDOR_EXPORTS(VEL_EFFECT_SLOT_EQDB)
  VEL_VENDOR_EXPORTS(VEL_EFFECT_SLOT_LAST)
};
}  // namespace vel::effect

static_assert(sizeof(DllEntryTable) == 116 * sizeof(void*));
static_assert(sizeof(vel::effect::DllEntryTable) == 114 * sizeof(void*));

// --- Binding lists ----------------------------------------------------------
namespace vel {

// One export of a binding list: its name and how to reach its slot.
template <class Table>
struct VendorExportBinding {
  const char* name;
  void (*store)(Table& table, FARPROC address);
  FARPROC (*load)(const Table& table);
};

namespace detail {
#define VEL_BINDING_ENTRY(Table, name)                                                            \
  VendorExportBinding<Table>{#name,                                                               \
                             [](Table& t, FARPROC p) { t.fn##name = reinterpret_cast<decltype(t.fn##name)>(p); }, \
                             [](const Table& t) { return reinterpret_cast<FARPROC>(t.fn##name); }},
#define VEL_PANEL_BINDING(name, slot, tables, kind) \
  VEL_TABLE_HAS_##tables##_Panel(VEL_BINDING_ENTRY(DllEntryTable, name))
#define VEL_EFFECT_BINDING(name, slot, tables, kind) \
  VEL_TABLE_HAS_##tables##_Effect(VEL_BINDING_ENTRY(vel::effect::DllEntryTable, name))

inline constexpr VendorExportBinding<DllEntryTable> kPanelBindings[] = {
    VEL_VENDOR_EXPORTS(VEL_PANEL_BINDING)};
inline constexpr VendorExportBinding<vel::effect::DllEntryTable> kEffectBindings[] = {
    VEL_VENDOR_EXPORTS(VEL_EFFECT_BINDING)};
} // namespace detail

// The exports of a table in binding order: entry n - 1 is export n, whose
// absence gives the binding result n + 1.
template <class Table>
struct VendorBindingList;
template <>
struct VendorBindingList<DllEntryTable> {
  static constexpr const auto& entries = detail::kPanelBindings;
};
template <>
struct VendorBindingList<vel::effect::DllEntryTable> {
  static constexpr const auto& entries = detail::kEffectBindings;
};

static_assert(std::size(detail::kPanelBindings) == 116);
static_assert(std::size(detail::kEffectBindings) == 114);

// --- Binding ----------------------------------------------------------------

// Binds `table` to the library `fileName` (loaded with LoadLibraryW as given).
// A library held in `library` from an earlier binding is released first, and
// the whole table is cleared before the load, so no slot can keep an address
// in a released library. Result: 0 when every export was found; 1 when the
// library does not load (after ShowLastErrorBox); n + 1 when export n of the
// table's binding list is the first one missing (logged as
// "***** <name> *****\n" from export 3 on); later exports stay null.
int BindVendorLibrary(const wchar_t* fileName, DllEntryTable& table, HMODULE& library);
int BindVendorLibrary(const wchar_t* fileName, vel::effect::DllEntryTable& table, HMODULE& library);


// --- Calls that fill an output ------------------------------------------------
// The output is zeroed before the call, so a library that leaves it alone
// reports "no driver" and mode 0 rather than whatever the variable held.
template <class Table>
INT32 CallCheckDriver(const Table& table, UINT32& present) {
  present = 0;
  return table.fnDLLNX_CheckDriver(&present);
}

template <class Table>
INT32 CallGetEffectMode(const Table& table, UINT32& mode) {
  mode = 0;
  return table.fnDLLNX_GetEffect_Mode(&mode);
}

} // namespace vel

// The control panel's process-wide table and the handle of the library bound
// into it (null until the first load).
extern DllEntryTable g_DllEntryTable;
extern HMODULE g_hDllEntryLibrary;

// Binds g_DllEntryTable (see vel::BindVendorLibrary for the results).
int Open_DLLNX_UsbAudio47xx(const wchar_t* fileName);

// Shows the text of the calling thread's last Windows error in a box
// captioned "Error": "error <code>: <system text>", the text empty when the
// system has none for the code.
void ShowLastErrorBox();

namespace vel::effect {
// The effect switcher's process-wide table and the handle of the library
// bound into it.
extern DllEntryTable g_DllEntryTable;
extern HMODULE g_hDllEntryLibrary;
// Binds vel::effect::g_DllEntryTable (114 exports; results as for the
// control panel's, counted in this table's order).
int Open_DLLNX_UsbAudio47xx(const wchar_t* fileName);
}  // namespace vel::effect
