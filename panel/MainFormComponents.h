#pragma once
// The main window's form description: every component in creation order with
// its class, name, Tag and design-time settings, and the event bindings.
//
// Creation order matters twice: windowless controls are painted in it (a later
// control lies above an earlier one, so ControlAtPos finds it first), and the
// lookups by Tag scan the components from the last to the first, so among
// controls of one class and Tag the last created is found.
#include <cstddef>

namespace vel::panel {

enum class ComponentKind {
  Image,             // TImage
  Label,             // TLabel
  Shape,             // TShape
  Bevel,             // TBevel
  CheckBox,          // TCheckBox
  ListBox,           // TListBox
  DirectoryListBox,  // TDirectoryListBox
  MediaPlayer,       // TMediaPlayer
  Timer,             // TTimer
  SaveDialog,        // TSaveDialog
  OpenDialog,        // TOpenDialog
  ColorDialog,       // TColorDialog
  ImageList,         // TImageList
  TrayIcon,          // TCTrayIcon
  PopupMenu,         // TPopupMenu
  MenuItem,          // TMenuItem (of PopupMenu)
};

// The class name a component of that kind reports (compared by the lookups).
const wchar_t* ClassNameOf(ComponentKind kind);

struct ComponentDef {
  const wchar_t* name;
  ComponentKind kind;
  int tag;
  bool visible;        // controls; for timers: Enabled
  int interval;        // timers: milliseconds
  const wchar_t* text; // menu item caption; dialog file name
};

// The form resource's components in creation order.
extern const ComponentDef kMainFormComponents[];
extern const size_t kMainFormComponentCount;

// Design-time settings of the form itself.
constexpr int kMainFormClientWidth = 819;
constexpr int kMainFormClientHeight = 513;
constexpr const wchar_t* kProfileDialogFileName = L"AudioSetting.ini";
constexpr const wchar_t* kProfileDialogFilter = L"INI (*.ini)|*.ini";

// Events the form binds.
enum class FormEvent { OnCreate, OnActivate, OnDestroy, OnMouseDown, OnMouseUp, OnMouseMove, OnClick, OnTimer, OnRestore };

// The published handlers of the main window.
enum class MainFormHandler {
  FormCreate,
  FormActivate,
  FormDestroy,
  FormMouseDown,
  OnImageMouseDown,
  OnImageMouseUp,
  OnLabelMouseDown,
  OnLabelMouseUp,
  OnLabelPageMouseDown,
  OnShapeMouseDown,
  CloseImageClick,
  MinimizeImageClick,
  EQResetImageClick,
  EQResetLabelClick,
  D3ResetImageClick,
  D3ResetLabelClick,
  VirtualResetImageClick,
  VirtualResetLabelClick,
  PageLEDClick,
  PageLEDLabelClick,
  ColorBreatheCheckImageClick,
  ColorRainbowCheckImageClick,
  ColorPulsatingCheckImageClick,
  ColorLEDOffCheckImageClick,
  ColorSingleCheckImageClick,
  ColorBreatheSliderImageMouseDown,
  ColorBreatheSliderImageMouseMove,
  ColorBreatheSliderImageMouseUp,
  ColorRainbowSliderImageMouseDown,
  ColorRainbowSliderImageMouseMove,
  ColorRainbowSliderImageMouseUp,
  ColorPulsatingSliderImageMouseDown,
  ColorPulsatingSliderImageMouseMove,
  ColorPulsatingSliderImageMouseUp,
  TimerTimer,
  BeeTimerTimer,
  BeePlayTimerTimer,
  BeeCheckBoxClick,
  CTrayIconRestore,
  CloseMenuClick,
};

struct EventBinding {
  const wchar_t* component;  // nullptr: the form itself
  FormEvent event;
  MainFormHandler handler;
};

extern const EventBinding kMainFormEvents[];
extern const size_t kMainFormEventCount;

// The definition of a named component, or nullptr.
const ComponentDef* FindComponentDef(const wchar_t* name);

// The lookup by Tag over the table: the last component of `kind` with that
// Tag (the same answer FindImageByTag and its twins give on the live form),
// or nullptr.
const ComponentDef* FindDefByTag(ComponentKind kind, int tag);

// Index of a component in creation order, or -1.
int CreationIndexOf(const wchar_t* name);

}  // namespace vel::panel
