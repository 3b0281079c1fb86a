#pragma once
// The exports of the vendor device library DLLNX_UsbAudio47xx_x32.dll, one
// line each, in binding order (the number in the comment). This list is the
// only place their names are written: the tables and binding lists of
// DllEntryTable.h and the export list of our stand-in library
// (standins/vendorlib, which reads the names from this file) come from it.
//
//   X(name, slot, tables, kind)
//   slot    Main: the slot follows binding order.
//           EqDb: the four equaliser-in-decibel exports; their slots come
//                 after DLLNX_SetEffect_Mode_Marlowen's.
//           Last: DLLNX_AudioCommand, the last slot.
//   tables  All:   bound by the control panel (116) and the effect switcher (114).
//           Panel: bound by the control panel only.
//   kind    Typed:    called by our programs; its type is <name>_Proc in
//                     VendorLibraryTypes.h.
//           Uncalled: never called by our programs (VendorUncalledProc).
//
// Keep one entry per line and the name first: the stand-in's build reads the
// names with a pattern.
#define VEL_VENDOR_EXPORTS(X) \
  X(DLLNX_GetAP_VersionW,                       Main, All,   Uncalled) /*   1 */ \
  X(DLLNX_GetDLL_VersionW,                      Main, All,   Uncalled) /*   2 */ \
  X(DLLNX_CheckDriver,                          Main, All,   Typed) /*   3 */ \
  X(DLLNX_CheckDriverEx,                        Main, All,   Uncalled) /*   4 */ \
  X(DLLNX_Search_Present_Device,                Main, All,   Typed) /*   5 */ \
  X(DLLNX_AutoInit_NRX_Usb,                     Main, All,   Typed) /*   6 */ \
  X(DLLNX_Release_NRX_Usb,                      Main, All,   Typed) /*   7 */ \
  X(DLLNX_ReadEfuse,                            Main, All,   Uncalled) /*   8 */ \
  X(DLLNX_ScanButton,                           Main, All,   Uncalled) /*   9 */ \
  X(DLLNX_SetScanTime,                          Main, All,   Uncalled) /*  10 */ \
  X(DLLNX_SetGpioMode,                          Main, All,   Uncalled) /*  11 */ \
  X(DLLNX_SetGpioModeEx,                        Main, All,   Uncalled) /*  12 */ \
  X(DLLNX_SetGpio,                              Main, All,   Uncalled) /*  13 */ \
  X(DLLNX_GetGpio,                              Main, All,   Uncalled) /*  14 */ \
  X(DLLNX_Write_I2C,                            Main, All,   Uncalled) /*  15 */ \
  X(DLLNX_Read_I2C,                             Main, All,   Uncalled) /*  16 */ \
  X(DLLNX_WriteI2C_ByMode,                      Main, Panel, Uncalled) /*  17 */ \
  X(DLLNX_ReadI2C_ByMode,                       Main, Panel, Uncalled) /*  18 */ \
  X(DLLNX_Config3D,                             Main, All,   Uncalled) /*  19 */ \
  X(DLLNX_Is3D_Enable,                          Main, All,   Uncalled) /*  20 */ \
  X(DLLNX_Set3D_OnOff,                          Main, All,   Uncalled) /*  21 */ \
  X(DLLNX_ConfigEQ,                             Main, All,   Uncalled) /*  22 */ \
  X(DLLNX_IsEQ_Enable,                          Main, All,   Uncalled) /*  23 */ \
  X(DLLNX_SetEQ_OnOff,                          Main, All,   Uncalled) /*  24 */ \
  X(DLLNX_SetEQ,                                Main, All,   Uncalled) /*  25 */ \
  X(DLLNX_GetEQ,                                Main, All,   Uncalled) /*  26 */ \
  X(DLLNX_SetEQ_DB,                             EqDb, All,   Uncalled) /*  27 */ \
  X(DLLNX_GetEQ_DB,                             EqDb, All,   Uncalled) /*  28 */ \
  X(DLLNX_GetEQ_GainValueByDB,                  EqDb, All,   Uncalled) /*  29 */ \
  X(DLLNX_GetEQ_GainValueByGainIndex,           EqDb, All,   Uncalled) /*  30 */ \
  X(DLLNX_IsSoundField_Enable,                  Main, All,   Uncalled) /*  31 */ \
  X(DLLNX_SetSoundField_OnOff,                  Main, All,   Uncalled) /*  32 */ \
  X(DLLNX_SetSoundField,                        Main, All,   Uncalled) /*  33 */ \
  X(DLLNX_GetSoundField,                        Main, All,   Uncalled) /*  34 */ \
  X(DLLNX_IsVirtual7ch1_Enable,                 Main, All,   Uncalled) /*  35 */ \
  X(DLLNX_SetVirtual7ch1_OnOff,                 Main, All,   Uncalled) /*  36 */ \
  X(DLLNX_SetVirtual7ch1,                       Main, All,   Uncalled) /*  37 */ \
  X(DLLNX_GetVirtual7ch1,                       Main, All,   Uncalled) /*  38 */ \
  X(DLLNX_SetVirtual7ch1_Parameters,            Main, All,   Uncalled) /*  39 */ \
  X(DLLNX_GetVirtual7ch1_Parameters,            Main, All,   Uncalled) /*  40 */ \
  X(DLLNX_IsEcho_Enable,                        Main, All,   Uncalled) /*  41 */ \
  X(DLLNX_SetEcho_OnOff,                        Main, All,   Uncalled) /*  42 */ \
  X(DLLNX_SetEcho,                              Main, All,   Uncalled) /*  43 */ \
  X(DLLNX_GetEcho,                              Main, All,   Uncalled) /*  44 */ \
  X(DLLNX_SetEcho_Parameters,                   Main, All,   Uncalled) /*  45 */ \
  X(DLLNX_GetEcho_Parameters,                   Main, All,   Uncalled) /*  46 */ \
  X(DLLNX_IsEnc_Enable,                         Main, All,   Uncalled) /*  47 */ \
  X(DLLNX_SetEnc_OnOff,                         Main, All,   Uncalled) /*  48 */ \
  X(DLLNX_SetEnc,                               Main, All,   Uncalled) /*  49 */ \
  X(DLLNX_GetEnc,                               Main, All,   Uncalled) /*  50 */ \
  X(DLLNX_SetEnc_Parameters,                    Main, All,   Uncalled) /*  51 */ \
  X(DLLNX_GetEnc_Parameters,                    Main, All,   Uncalled) /*  52 */ \
  X(DLLNX_IsDRC_Enable,                         Main, All,   Uncalled) /*  53 */ \
  X(DLLNX_SetDRC_OnOff,                         Main, All,   Uncalled) /*  54 */ \
  X(DLLNX_SetDRC,                               Main, All,   Uncalled) /*  55 */ \
  X(DLLNX_GetDRC,                               Main, All,   Uncalled) /*  56 */ \
  X(DLLNX_SetDRC_Parameters,                    Main, All,   Uncalled) /*  57 */ \
  X(DLLNX_GetDRC_Parameters,                    Main, All,   Uncalled) /*  58 */ \
  X(DLLNX_IsNoiseClean_Enable,                  Main, All,   Uncalled) /*  59 */ \
  X(DLLNX_SetNoiseClean_OnOff,                  Main, All,   Uncalled) /*  60 */ \
  X(DLLNX_SetNoiseClean,                        Main, All,   Uncalled) /*  61 */ \
  X(DLLNX_GetNoiseClean,                        Main, All,   Uncalled) /*  62 */ \
  X(DLLNX_SetNoiseClean_Parameters,             Main, All,   Uncalled) /*  63 */ \
  X(DLLNX_GetNoiseClean_Parameters,             Main, All,   Uncalled) /*  64 */ \
  X(DLLNX_SetMicMute,                           Main, All,   Uncalled) /*  65 */ \
  X(DLLNX_SetMicBoost,                          Main, All,   Uncalled) /*  66 */ \
  X(DLLNX_SetMicVolume,                         Main, All,   Uncalled) /*  67 */ \
  X(DLLNX_GetMicVolume,                         Main, All,   Uncalled) /*  68 */ \
  X(DLLNX_SetRGB_Color,                         Main, All,   Typed) /*  69 */ \
  X(DLLNX_SetRGB_Mode,                          Main, All,   Typed) /*  70 */ \
  X(DLLNX_SetRGB_Brightness,                    Main, All,   Typed) /*  71 */ \
  X(DLLNX_SetRGB_Step,                          Main, All,   Typed) /*  72 */ \
  X(DLLNX_StoreOrClearRGB_Color,                Main, All,   Uncalled) /*  73 */ \
  X(DLLNX_GetDataFromMCU,                       Main, All,   Uncalled) /*  74 */ \
  X(DLLNX_SetDataToMCU,                         Main, All,   Uncalled) /*  75 */ \
  X(DLLNX_SetFanOrMotor,                        Main, All,   Uncalled) /*  76 */ \
  X(DLLNX_SetRGB_SingleColor,                   Main, All,   Typed) /*  77 */ \
  X(DLLNX_GetManufacturerID,                    Main, All,   Uncalled) /*  78 */ \
  X(DLLNX_GetFirmwareVersion,                   Main, All,   Uncalled) /*  79 */ \
  X(DLLNX_Write_Register,                       Main, All,   Uncalled) /*  80 */ \
  X(DLLNX_Read_Register,                        Main, All,   Uncalled) /*  81 */ \
  X(DLLNX_Write_EEPROM,                         Main, All,   Uncalled) /*  82 */ \
  X(DLLNX_Read_EEPROM,                          Main, All,   Uncalled) /*  83 */ \
  X(DLLNX_Set3D,                                Main, All,   Uncalled) /*  84 */ \
  X(DLLNX_Get3D,                                Main, All,   Uncalled) /*  85 */ \
  X(DLLNX_SpeakerVolumeKey,                     Main, All,   Uncalled) /*  86 */ \
  X(DLLNX_GetSpeakerMasterVolume,               Main, All,   Uncalled) /*  87 */ \
  X(DLLNX_SetSpeakerMasterVolume,               Main, All,   Uncalled) /*  88 */ \
  X(DLLNX_GetSpeakerChannelVolume,              Main, All,   Uncalled) /*  89 */ \
  X(DLLNX_SetSpeakerChannelVolume,              Main, All,   Uncalled) /*  90 */ \
  X(DLLNX_GetSpeakerMasterVolumeMute,           Main, All,   Uncalled) /*  91 */ \
  X(DLLNX_SetSpeakerMasterVolumeMute,           Main, All,   Uncalled) /*  92 */ \
  X(DLLNX_UsbHidSlave_SetRegisterData_Ex,       Main, All,   Uncalled) /*  93 */ \
  X(DLLNX_UsbHidSlave_GetRegisterData_Ex,       Main, All,   Uncalled) /*  94 */ \
  X(DLLNX_UsbHidSlave_WriteI2C_Ex,              Main, All,   Uncalled) /*  95 */ \
  X(DLLNX_UsbHidSlave_ReadI2C_Ex,               Main, All,   Uncalled) /*  96 */ \
  X(DLLNX_UsbHidSlave_SetRGB_Color_Ex,          Main, All,   Typed) /*  97 */ \
  X(DLLNX_UsbHidSlave_SetRGB_Mode_Ex,           Main, All,   Typed) /*  98 */ \
  X(DLLNX_UsbHidSlave_SetRGB_Brightness_Ex,     Main, All,   Typed) /*  99 */ \
  X(DLLNX_UsbHidSlave_SetRGB_Step_Ex,           Main, All,   Typed) /* 100 */ \
  X(DLLNX_UsbHidSlave_StoreOrClearRGB_Color_Ex, Main, All,   Uncalled) /* 101 */ \
  X(DLLNX_UsbHidSlave_GetDataFromMCU_Ex,        Main, All,   Uncalled) /* 102 */ \
  X(DLLNX_UsbHidSlave_SetDataToMCU_Ex,          Main, All,   Uncalled) /* 103 */ \
  X(DLLNX_UsbHidSlave_GetFanSpeed_Ex,           Main, All,   Uncalled) /* 104 */ \
  X(DLLNX_UsbHidSlave_GetFanVoltage_Ex,         Main, All,   Uncalled) /* 105 */ \
  X(DLLNX_UsbHidSlave_GetFanCurrent_Ex,         Main, All,   Uncalled) /* 106 */ \
  X(DLLNX_UsbHidSlave_SetFanOrMotor_Ex,         Main, All,   Uncalled) /* 107 */ \
  X(DLLNX_UsbHidSlave_SetRGB_SingleColor_Ex,    Main, All,   Typed) /* 108 */ \
  X(DLLNX_UsbHidSlave_GetManufacturerID_Ex,     Main, All,   Uncalled) /* 109 */ \
  X(DLLNX_UsbHidSlave_GetFirmwareVersion_Ex,    Main, All,   Uncalled) /* 110 */ \
  X(DLLNX_SetActive_Device,                     Main, All,   Typed) /* 111 */ \
  X(DLLNX_DumpDevices_Debug,                    Main, All,   Uncalled) /* 112 */ \
  X(DLLNX_SetEffect_Mode,                       Main, All,   Uncalled) /* 113 */ \
  X(DLLNX_GetEffect_Mode,                       Main, All,   Typed) /* 114 */ \
  X(DLLNX_SetEffect_Mode_Marlowen,              Main, All,   Typed) /* 115 */ \
  X(DLLNX_AudioCommand,                         Last, All,   Uncalled) /* 116 */
