/* Kelvad.sys - our stand-in for the audio filter driver, x86 and x64 builds.
 *
 * It filters nothing. Loaded as a kernel service, it creates the control
 * device "\\.\Class#Pellusk&VVVV&PPPP" for the vendor and product ID held in
 * the REG_DWORD value "ControlDeviceId" of its service key (vendor ID in the
 * high word, product ID in the low word), completes open, clean-up and close
 * requests on it and refuses every other request. Without a usable
 * "ControlDeviceId" it does not load. Stopping the service removes the
 * control device.
 */
#include <ddk/wdm.h>

#define KELVAD_ID_VALUE L"ControlDeviceId"

static WCHAR g_linkBuffer[64];
static UNICODE_STRING g_link;

static void AppendHex4(WCHAR *out, ULONG value) {
  static const WCHAR digits[] = L"0123456789ABCDEF";
  int i;
  for (i = 3; i >= 0; --i) {
    out[i] = digits[value & 0xF];
    value >>= 4;
  }
}

static void AppendText(WCHAR *out, const WCHAR *text) {
  while (*text) *out++ = *text++;
}

static NTSTATUS ReadControlDeviceId(PUNICODE_STRING registryPath, ULONG *id) {
  OBJECT_ATTRIBUTES attributes;
  UNICODE_STRING name;
  HANDLE key;
  ULONG length = 0;
  union {
    KEY_VALUE_PARTIAL_INFORMATION info;
    UCHAR bytes[sizeof(KEY_VALUE_PARTIAL_INFORMATION) + sizeof(ULONG)];
  } value;
  NTSTATUS status;

  InitializeObjectAttributes(&attributes, registryPath, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, NULL, NULL);
  status = ZwOpenKey(&key, KEY_READ, &attributes);
  if (!NT_SUCCESS(status)) return status;
  RtlInitUnicodeString(&name, KELVAD_ID_VALUE);
  status = ZwQueryValueKey(key, &name, KeyValuePartialInformation, &value, sizeof value, &length);
  ZwClose(key);
  if (!NT_SUCCESS(status)) return status;
  if (value.info.Type != REG_DWORD || value.info.DataLength != sizeof(ULONG)) return STATUS_OBJECT_TYPE_MISMATCH;
  *id = *(const ULONG *)value.info.Data;
  return STATUS_SUCCESS;
}

static NTSTATUS Complete(PIRP irp, NTSTATUS status) {
  irp->IoStatus.Status = status;
  irp->IoStatus.Information = 0;
  IoCompleteRequest(irp, IO_NO_INCREMENT);
  return status;
}

static NTSTATUS NTAPI DispatchOpenClose(PDEVICE_OBJECT device, PIRP irp) {
  (void)device;
  return Complete(irp, STATUS_SUCCESS);
}

static NTSTATUS NTAPI DispatchRefused(PDEVICE_OBJECT device, PIRP irp) {
  (void)device;
  return Complete(irp, STATUS_INVALID_DEVICE_REQUEST);
}

static void NTAPI Unload(PDRIVER_OBJECT driver) {
  IoDeleteSymbolicLink(&g_link);
  if (driver->DeviceObject) IoDeleteDevice(driver->DeviceObject);
}

NTSTATUS NTAPI DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath) {
  UNICODE_STRING deviceName;
  PDEVICE_OBJECT device = NULL;
  ULONG id = 0;
  NTSTATUS status;
  int i;

  status = ReadControlDeviceId(registryPath, &id);
  if (!NT_SUCCESS(status)) return status;

  /* \DosDevices\Class#Pellusk&VVVV&PPPP, seen by programs as \\.\Class#Pellusk&VVVV&PPPP */
  AppendText(g_linkBuffer, L"\\DosDevices\\Class#Pellusk&");
  AppendHex4(g_linkBuffer + 26, id >> 16);
  g_linkBuffer[30] = L'&';
  AppendHex4(g_linkBuffer + 31, id & 0xFFFF);
  g_linkBuffer[35] = 0;
  RtlInitUnicodeString(&g_link, g_linkBuffer);

  RtlInitUnicodeString(&deviceName, L"\\Device\\KelvadControl");
  status = IoCreateDevice(driver, 0, &deviceName, FILE_DEVICE_UNKNOWN, 0, FALSE, &device);
  if (!NT_SUCCESS(status)) return status;
  status = IoCreateSymbolicLink(&g_link, &deviceName);
  if (!NT_SUCCESS(status)) {
    IoDeleteDevice(device);
    return status;
  }

  for (i = 0; i <= IRP_MJ_MAXIMUM_FUNCTION; ++i) driver->MajorFunction[i] = DispatchRefused;
  driver->MajorFunction[IRP_MJ_CREATE] = DispatchOpenClose;
  driver->MajorFunction[IRP_MJ_CLEANUP] = DispatchOpenClose;
  driver->MajorFunction[IRP_MJ_CLOSE] = DispatchOpenClose;
  driver->DriverUnload = Unload;
  device->Flags &= ~DO_DEVICE_INITIALIZING;
  return STATUS_SUCCESS;
}
