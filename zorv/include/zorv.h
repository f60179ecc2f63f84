/*
 * libzorv: the sensor library that Velmon reads.
 *
 * Readings come from the source chosen by $ZORV_SOURCE, else by "source ="
 * in zorv.conf (next to this library first, then $XDG_CONFIG_HOME/zorv/zorv.conf),
 * else "hwmon":
 *   sim            a simulated LM78 board with slowly drifting readings
 *   sim:PATH       the same, with a scenario file that scripts values over time:
 *                  lines "SECOND NAME = VALUE" ("12 cpu_fan = 0"); NAME
 *                  gpu_edge or nvme (VALUE degrees C, or "drift" for a gentle
 *                  drift below its limit) offers an amdgpu card's edge
 *                  temperature or an NVMe drive beside the twelve from the
 *                  start (see GetSensorCatalog); until its first line's
 *                  second it drifts
 *   file:PATH      "name = value" lines, read anew at every call; lines
 *                  "sensor CHIP/FEATURE = VALUE" (with "sensor_limit ID =
 *                  crit=100,max=84.85", "sensor_label ID = edge" and
 *                  "sensor_drive ID = 0..255") offer sensors beyond the twelve
 *   hwmon          the machine's sensor chips through libsensors
 * The source is chosen at the first call, and again by ReloadSensors. A name
 * that names none of these reads 0 everywhere; GetSourceError says so, and
 * says why when a source cannot read at all.
 *
 * Every reading is a signed 16-bit number; a channel that cannot be read
 * answers 0, and GetReadFailures tells that 0 from a reading. Values outside
 * the 16-bit range are clamped, never wrapped. A value no sensor of its kind
 * can have (hwmon and file:, see GetWatchTrouble) is a failed read too.
 * A channel of hwmon reads the sensor it was mapped to for good: when that
 * chip goes away (a driver unloaded) its reads fail until it is back; it is
 * never read from another chip but by a zorv.conf edit and ReloadSensors.
 *
 * The DMI queries and GetCPUName are answered by libzorvdmi.so and
 * libzorvahd.so, bound by name at first use (next to this library first).
 * When either is missing, strings are empty and DMI_GetMBClock is 0.
 *
 * No function prints, exits or keeps a pointer to a caller's buffer.
 */
#ifndef ZORV_H
#define ZORV_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__) && !defined(_WIN32)
#define ZORV_API __attribute__((visibility("default")))
#else
#define ZORV_API
#endif
/* The calling convention of the exports: stdcall on 32-bit Windows, where
 * the module-definition file exports the undecorated names; the platform's
 * default elsewhere. */
#if defined(_WIN32) && !defined(_WIN64)
#define ZORV_CALL __stdcall
#else
#define ZORV_CALL
#endif

/* Size of the caller's text buffers; every string written ends with a NUL within it. */
#define ZORV_TEXT_BUFFER 80

/* The readings, one function a channel, in channel order (the bit order of
 * GetChannelMask and the others), each int16_t NAME(void):
 *   GetFanCPURPM, GetFanPowerRPM, GetFanChasisRPM (sic: one s, the name callers bind)
 *                        fan speeds in revolutions per minute; 0 when the fan
 *                        stands still or is not fitted
 *   GetCPUTemperature, GetMBTemperature
 *                        temperatures in whole degrees Celsius; both 0 means
 *                        "no sensor chip"
 *   GetVoltIN0 .. GetVoltIN6
 *                        voltage inputs in millivolts, negative for the
 *                        negative rails: 0 VCORE, 1 second core, 2 +3.3 V,
 *                        3 +5 V, 4 +12 V, 5 -12 V, 6 -5 V
 * ZORV_READINGS is that list; the library's export lists are made from it. */
#define ZORV_READINGS(X)   \
    X(GetFanCPURPM)        \
    X(GetFanPowerRPM)      \
    X(GetFanChasisRPM)     \
    X(GetCPUTemperature)   \
    X(GetMBTemperature)    \
    X(GetVoltIN0)          \
    X(GetVoltIN1)          \
    X(GetVoltIN2)          \
    X(GetVoltIN3)          \
    X(GetVoltIN4)          \
    X(GetVoltIN5)          \
    X(GetVoltIN6)
#define ZORV_DECLARE_READING(name) ZORV_API int16_t ZORV_CALL name(void);
ZORV_READINGS(ZORV_DECLARE_READING)

/* Which of the twelve channels this machine can measure: bit i set for
 * channel i, in the order of the functions above (0 CPU fan, 1 power fan,
 * 2 chassis fan, 3 CPU temperature, 4 mainboard temperature, 5..11 inputs
 * 0..6). A channel without its bit reads 0 and means nothing.
 *   sim     all twelve (0xFFF)
 *   file:   the names the file sets when this is called
 *   hwmon   the channels whose map leads to a chip feature libsensors can read
 * An unknown source has none. Callers ask once, before the first reading, and again after ReloadSensors. */
ZORV_API int32_t ZORV_CALL GetChannelMask(void);

/* Which channels' last read failed: bit i set (GetChannelMask's order) when
 * the most recent read of channel i could not be made, so the 0 it answered
 * is no reading (or gave a value no sensor can have, see GetWatchTrouble):
 *   file:   the file no longer sets the name (or cannot be read at all)
 *   hwmon   the chip feature does not read (a driver unloaded, a chip gone
 *           at suspend); the chips are then detected anew, and a chip that
 *           comes back under another hwmon number is read again
 *   sim     never
 * A bit clears at the channel's next read that succeeds. A channel the
 * source never measured (file: a name it never set), or not read yet, has
 * no bit. Ask after the reads it is
 * about. Callers that do not know this export take a failed read as 0. */
ZORV_API int32_t ZORV_CALL GetReadFailures(void);

/* Where a channel's default warning threshold comes from (GetChannelDefault's result). */
#define ZORV_DEFAULT_SYSTEM 0 /* none of this machine's own: the caller keeps its own defaults */
#define ZORV_DEFAULT_CHIP   1 /* the driver's own limit */
#define ZORV_DEFAULT_TODAY  2 /* a default fitted to today's parts, where the driver gives none */

/* This machine's default warning threshold for channel (0..11, in
 * GetChannelMask's order). lower and upper: caller-owned.
 *   fans (0..2)          *lower = RPM, warns at or below; *upper = 0
 *   temperatures (3, 4)  *upper = whole degrees Celsius, warns at or above; *lower = 0
 *   voltages (5..11)     *lower and *upper in mV, multiples of 100 (lower rounded
 *                        down, upper up to the 0.1 V step); warns unless the
 *                        reading is strictly between them
 * Returns ZORV_DEFAULT_CHIP or ZORV_DEFAULT_TODAY with the threshold written,
 * or ZORV_DEFAULT_SYSTEM with 0 written to both: an absent channel, the sim
 * and file: sources, an unknown source, every channel of an LM78-family
 * board, and a voltage whose chip gives no plausible band. -1 when channel is
 * out of range or a pointer is null; nothing is written then.
 * The defaults are worked out once per source, at the first call (and again
 * after ReloadSensors): they are defaults, not live values. Callers that do not know this export keep
 * their own defaults everywhere. */
ZORV_API int32_t ZORV_CALL GetChannelDefault(int32_t channel, int32_t* lower, int32_t* upper);

/* The drive of a fan channel (0 CPU, 1 power, 2 chassis), read at the call:
 * its duty from 0 (off) to 255 (full), or -1 when no drive is known.
 *   hwmon   the chip's pwmN beside the fanN the channel reads (drivers pair
 *           them); pwmN_enable 0 (no speed control, full speed) gives 255;
 *           an amdgpu card in zero-RPM mode under its firmware's control
 *           gives 0, since the card stops the fan whatever pwm1 says
 *   file:   the line "cpu_fan_drive = N" (power_fan_drive, chassis_fan_drive)
 *   sim     -1: the simulated board's fans have no drive to read
 * -1 as well for an LM78-family chip without pwm files, an absent channel,
 * a channel that is not a fan and a fan whose chip has no pwmN. A fan whose
 * drive is 0 and that reads 0 RPM stands still by design. Callers that do
 * not know this export know no drive. */
ZORV_API int32_t ZORV_CALL GetFanDrive(int32_t channel);

/* What kind of machine the readings come from, for the caller's alarm rules:
 *   ZORV_MACHINE_BOARD  the system's own board: sim, an LM78-family chip under
 *                       hwmon, no chip, an unknown source, and file: unless
 *                       its file says "machine = today"
 *   ZORV_MACHINE_TODAY  a machine of today: hwmon on any other chip, file:
 *                       with "machine = today"
 * Asked once, like GetChannelMask, and again after ReloadSensors. Callers
 * that do not know this export take every machine for the board. */
#define ZORV_MACHINE_BOARD 0
#define ZORV_MACHINE_TODAY 1
ZORV_API int32_t ZORV_CALL GetMachineKind(void);

/* Whether the readings are made up rather than read from a machine:
 *   1  sim and sim:PATH
 *   0  hwmon, file: (whose file stands for a machine) and an unknown source
 * A caller keeps what a user chose on a simulated board (thresholds,
 * sensors) apart from a real machine's. Asked once, like GetMachineKind,
 * and again after ReloadSensors. Callers that do not know this export take
 * every source for a machine. */
ZORV_API int32_t ZORV_CALL GetSimulated(void);

/* DMI facts. buffer: caller-owned, ZORV_TEXT_BUFFER bytes; receives a
 * NUL-terminated string (empty when nothing is known). The results mirror the
 * DMI library's: 1 for DMI_GetBIOSVender, the buffer for the others. */
ZORV_API char* ZORV_CALL DMI_GetMBProduct(char* buffer);
ZORV_API char* ZORV_CALL DMI_GetMBManufacturer(char* buffer);
ZORV_API int32_t ZORV_CALL DMI_GetBIOSVender(char* buffer); /* sic */
ZORV_API char* ZORV_CALL DMI_GetBIOSVersion(char* buffer);

/* Processor name from the hardware data file, looked up once per process with
 * the DMI processor record. buffer as above. 1 when a name was found, else 0. */
ZORV_API int32_t ZORV_CALL GetCPUName(char* buffer);

/* The processor's current speed in MHz as DMI reports it; 0 when unknown. */
ZORV_API int16_t ZORV_CALL DMI_GetMBClock(void);

/* Whether the source can read. 0 when it can: buffer receives the empty
 * string. Otherwise buffer (size bytes, caller-owned) receives a message
 * naming the cause and what to do, cut to fit and NUL-terminated, and the
 * result says which cause:
 *   ZORV_SOURCE_UNKNOWN  the configured name names no source
 *   ZORV_SOURCE_BROKEN   the source cannot work here (hwmon without libsensors,
 *                        file:PATH whose file cannot be read)
 *   ZORV_SOURCE_NO_CHIP  the source works but finds no chip (hwmon with nothing
 *                        under /sys/class/hwmon); its readings are all 0, as a
 *                        board without a sensor chip reads
 * Callers that do not know this export see every one of these as a board
 * whose readings are all 0. */
#define ZORV_SOURCE_UNKNOWN 1
#define ZORV_SOURCE_BROKEN 2
#define ZORV_SOURCE_NO_CHIP 3
ZORV_API int32_t ZORV_CALL GetSourceError(char* buffer, int32_t size);

/* ---- Choosing which sensor a channel reads -----------------------------
 * Optional for callers: a program that does not know these exports, or a
 * library without them, behaves as before (the map of zorv.conf by hand). */

/* Every sensor the source has, and what each channel reads, as text lines
 * ending in '\n', fields separated by a TAB (a field never holds a TAB or a
 * line end; an empty field is "-"):
 *   source  NAME  real|other      the source in use; "real" when zorv.conf's
 *                                 channel lines choose its sensors (hwmon)
 *   config  PATH                  the zorv.conf SetChannelSensors writes
 *   sensor  KIND  CHIP  FEATURE  LABEL  VALUE  CHANNEL
 *                                 KIND fan, temp, in or other; LABEL as the
 *                                 user's sensors.d sets it (bytes as the
 *                                 driver or the file gives them, not always
 *                                 UTF-8); VALUE in RPM, degrees C or volts
 *                                 with a '.', "-" when it cannot be read;
 *                                 CHANNEL the channel reading it, or "-"
 *   channel CHANNEL  CHOICE  TARGET  WHY
 *                                 twelve lines in channel order: CHOICE as
 *                                 zorv.conf states it ("auto" without a
 *                                 line), TARGET what it reads now, or "-"
 *                                 with WHY saying why it is absent
 * buffer: caller-owned, size bytes; receives as many whole lines as fit,
 * NUL-terminated (size 0 with a null buffer asks only for the size).
 * Returns the bytes the whole list needs with its NUL, or -1 when size is
 * negative or buffer is null with a size. Values are read at the call. */
ZORV_API int32_t ZORV_CALL GetSensorList(char* buffer, int32_t size);

/* Sets channel lines in zorv.conf (the file in force, else the user's
 * $XDG_CONFIG_HOME/zorv/zorv.conf). choices: NUL-terminated lines
 * "CHANNEL = VALUE", VALUE "auto" (the built-in map: the channel's lines are
 * removed), "none", or "CHIP/FEATURE" as zorv.conf takes it; a voltage may
 * end in " * FACTOR" (0.001 .. 1000) for an input whose divider is known.
 * Comments and other lines stay as they are; the file is replaced by a
 * rename, whole or not at all. A file that is not zorv.conf text (a NUL byte,
 * a line that is neither blank, a comment nor "key = value") is left
 * untouched. message: caller-owned, size bytes; receives the path written,
 * or why nothing was. Returns 0 when written, 1 when not, -1 when choices is
 * null or the buffer arguments are wrong. Readings change only after
 * ReloadSensors. */
ZORV_API int32_t ZORV_CALL SetChannelSensors(const char* choices, char* message, int32_t size);

/* Reads zorv.conf and chooses the source and its map anew, as at the first
 * call (hwmon: libsensors finds its chips again). GetChannelMask,
 * GetChannelDefault and GetSourceError answer for the new source from then
 * on. Returns the new channel mask.
 * An edit that names nothing keeps what reads: a "source =" line naming no
 * source (or file:PATH that cannot be read) leaves the source in use as it
 * is, and a channel line naming a sensor that is not there leaves that
 * channel on the sensor it read; GetWatchTrouble says so until the line is
 * mended. */
ZORV_API int32_t ZORV_CALL ReloadSensors(void);

/* ---- Channels not watched as meant --------------------------------------
 * Optional for callers, like the others: without it a program knows only
 * GetReadFailures, and a library without it behaves as before. */

/* Why channels are not read as zorv.conf and the machine mean them, as text
 * lines ending in '\n', NAME TAB WHY, WHY a few words for a tray's tooltip:
 *   source    TAB  a zorv.conf edit whose source names nothing, and the
 *                  source still read ("zorv.conf: source hwmonn names no
 *                  source; still reading hwmon")
 *   CHANNEL   TAB  (cpu_fan .. in6, as in zorv.conf) one of
 *       zorv.conf names CHIP/FEATURE, not there   the map line names no
 *                  sensor; "; still reading CHIP/FEATURE" when an edit left
 *                  the channel on the sensor it read, else it is absent
 *       stuck at -128 C, reads 70000 RPM, no fan turns so, ...
 *                  the last value was one its kind cannot have (a chip's
 *                  error code: -128, 127, 255 C, 65535 RPM; or past what a
 *                  part measures); that read failed (GetReadFailures). The
 *                  hwmon and file: sources; never an LM78-family board.
 *       lm78.conf missing from /etc/sensors.d/
 *                  (lm78.conf: the board's libsensors configuration) an
 *                  lm78, lm79 or w83781d read without its compute lines
 *                  (a negative rail reads its pin's positive voltage): in3 ..
 *                  in6 answer the pin voltage as before, but as failed reads
 *                  (GetReadFailures), until the configuration is there (it
 *                  is read again when the configuration changes)
 * A channel whose read failed for none of these (a chip gone) has no line.
 * buffer: caller-owned, size bytes; receives as many whole lines as fit,
 * NUL-terminated (size 0 with a null buffer asks for nothing but the mask).
 * Returns bit i set for channel i with a line, ZORV_TROUBLE_SOURCE for the
 * source line; 0 when all is well; -1 when size is negative or buffer is
 * null with a size. Ask after the reads it is about.
 * ZORV_TROUBLE_SOURCE is bit 30, clear of any channel's bit. It was bit 12
 * (ZORV_TROUBLE_SOURCE_BEFORE), the bit a thirteenth channel takes: callers
 * built with that value still find it set beside the source line as long as
 * the library has twelve channels; new code tests ZORV_TROUBLE_SOURCE. */
#define ZORV_TROUBLE_SOURCE 0x40000000
#define ZORV_TROUBLE_SOURCE_BEFORE 0x1000
ZORV_API int32_t ZORV_CALL GetWatchTrouble(char* buffer, int32_t size);

/* ---- Sensors beyond the twelve ------------------------------------------
 * Optional for callers, like the others: a program that does not know these
 * exports watches the twelve channels as before. */

/* Every sensor of every chip the source has that none of the twelve channels
 * reads, as text lines ending in '\n', fields separated by a TAB (a field never
 * holds a TAB or a line end; an empty field is "-"):
 *   sensor INDEX ID KIND DEVICE NAME LABEL VALUE LIMITS DEFAULT WATCH WHY
 * With SetSensorCatalogScope(ZORV_CATALOG_ALL) the twelve channels come
 * first, one line each for the channels GetChannelMask has, in channel order,
 * with the same fields under their own first word (see below); by default
 * (ZORV_CATALOG_BEYOND) they are not listed, for callers that do not know them.
 * INDEX   handle for ReadSensors/GetSensorDrive: 0,1,2,... in the order of the
 *         "sensor" lines; valid until ReloadSensors (a chip that goes and
 *         comes back keeps its index)
 * ID      CHIP/FEATURE with libsensors' full chip name, bus address included
 *         ("amdgpu-pci-0300/temp2", "nvme-pci-0100/temp1"); never hwmonN.
 *         Chips that libsensors names alike (two ACPI fans, two chips
 *         without a device) are each listed: the one whose device's name
 *         sorts first (without a device: the lowest hwmonN) keeps the name,
 *         each other adds its device's name ("acpi_fan-isa-0000-PNP0C0B_01")
 *         or, without one, its place among them ("pch_cannonlake-virtual-0-2");
 *         the same on every start, whatever the kernel numbered them
 * KIND    fan | temp | in | other   (other: intrusion, beep_enable, power,
 *         current, energy, humidity ... listed, never watched)
 * DEVICE  cpu | gpu | drive | board | battery | other
 * NAME    as a user knows it: the user's sensors.d label where one is set,
 *         else the device's word and the driver's label: "GPU edge",
 *         "GPU junction", "GPU mem", "GPU fan", "NVMe drive" (a second NVMe
 *         drive "NVMe drive 2"; a second sensor of one drive "NVMe drive Sensor 1"),
 *         "SATA drive", "CPU Tctl", "CPU Package id 0", "ACPI zone", "Fan 3", ...
 * LABEL   the driver's label (after sensors.d); the feature name when none
 * VALUE   now: RPM, degrees C or volts, '.' decimal; "-" when unreadable
 * LIMITS  the driver's limits that mean something, comma separated
 *         "crit=100,emergency=105" / "max=84.85" / "min=0.9,max=1.3"; "-" none
 * DEFAULT the default threshold: temp  upper degrees C ("95" or "84.85")
 *                                fan   lower RPM ("300")
 *                                in    "LOW..HIGH" volts ("0.90..1.30")
 *         "-" when no limit is trustworthy
 * WATCH   watch (watched by default) | show (listed and shown, not watched by
 *         default: no trustworthy limit) | junk (never watched by default)
 * WHY     a few words: "crit 100 C from amdgpu", "max 84.85 C from the drive",
 *         "reads 127 C: not connected", "65261.85 C: the drive sets no limit",
 *         "intrusion switch", "no limit from its driver"
 * The defaults, worked out once per source from the driver's limits read
 * with care (0, min >= max, -273.15 C, 65261.85 C and limits beyond 40..150 C
 * are none): a GPU temperature warns at its crit (else emergency), an NVMe
 * drive's Composite and a SATA drive (drivetemp) at their max, an ACPI zone
 * at its crit, other temperatures 5 C below a crit (k10temp and zenpower,
 * which have none, at 97 C); a fan with a drive (pwmN) or turning at the
 * first call at its plausible fanN_min, else 300 RPM; a voltage only with a
 * band around its reading. Battery sensors are shown. Inputs reading -62, 127
 * or -128 C (not connected), switches and other kinds are junk.
 * buffer: caller-owned, size bytes; receives as many whole lines as fit,
 * NUL-terminated (size 0 with a null buffer asks for the size). Returns the
 * bytes the whole catalogue needs with its NUL, or -1 when size is negative
 * or buffer is null with a size. Values are read at the call.
 *   hwmon   every chip feature but the twelve's; none on an LM78-family board
 *   sim     the extras its scenario names (see sim:PATH above); none without
 *   file:   the IDs of its "sensor" lines at the first call, judged as hwmon's
 * An unknown source and the LM78 board: no lines (returns 1).
 *
 * The twelve channels' lines (ZORV_CATALOG_ALL only):
 *   channel INDEX ID KIND DEVICE NAME LABEL VALUE LIMITS DEFAULT WATCH WHY
 * INDEX   ZORV_CHANNEL_SENSOR(channel): 65536 + the channel's number (0 CPU fan
 *         .. 11 input 6), the same for every source and never a sensor's
 * ID      the channel's name as zorv.conf has it: cpu_fan .. in6
 * KIND    fan | temp | in
 * DEVICE  cpu (CPU fan, CPU temperature, inputs 0 and 1) | board (the rest)
 * NAME    the channel's description: "CPU fan", "+3.3V", ...
 * LABEL   what it reads (hwmon: CHIP/FEATURE); "-" for sim and file:
 * VALUE   now, as its export reads it, in RPM, degrees C or volts; "-" for a
 *         failed read (GetReadFailures)
 * LIMITS  "-"
 * DEFAULT the channel's default threshold, as GetChannelDefault gives it, or
 *         the system's own where that says ZORV_DEFAULT_SYSTEM ("2800",
 *         "80", "1.50..3.70"; forms as for sensors)
 * WATCH   watch: the twelve are always watched where the machine has them
 * WHY     "system default", "chip limit: ...", "today's default: ..." */
ZORV_API int32_t ZORV_CALL GetSensorCatalog(char* buffer, int32_t size);

/* What GetSensorCatalog lists from now on, for the whole process and through
 * ReloadSensors:
 *   ZORV_CATALOG_BEYOND  the sensors beyond the twelve (the default)
 *   ZORV_CATALOG_ALL     the twelve channels first, then those sensors
 * Returns the scope before, or -1 for another value (nothing changes then).
 * ReadSensors and GetSensorDrive take the twelve's INDEX in either scope. */
#define ZORV_CATALOG_BEYOND 0
#define ZORV_CATALOG_ALL 1
ZORV_API int32_t ZORV_CALL SetSensorCatalogScope(int32_t scope);

/* A channel's INDEX in the catalogue, ReadSensors and GetSensorDrive:
 * channel 0 (CPU fan) .. 11 (input 6) in GetChannelMask's order. */
#define ZORV_CHANNEL_SENSOR(channel) (65536 + (channel))

#define ZORV_NO_READING (-2147483647 - 1)
/* Reads count sensors by INDEX in one call. values[i] receives sensors[i]'s
 * value now in thousandths of its unit (millidegrees C, RPM x 1000, millivolts),
 * or ZORV_NO_READING when the read failed: an index the catalogue does not
 * have, a chip gone (hwmon detects the chips anew, at most once a second, and
 * reads it again once it is back), or a value the sensor cannot have (the same
 * rules as the twelve's: -128/127/255 C, beyond -55..150 C, 65535 RPM ...).
 * A channel's INDEX (ZORV_CHANNEL_SENSOR) reads it as its export does, the
 * export's value in thousandths (its whole degrees and RPM times 1000, its
 * millivolts as they are); ZORV_NO_READING for a channel the machine does
 * not have or whose read failed (GetReadFailures says so too).
 * Returns the number of failed reads; -1 when count < 0 or a pointer is null
 * with count > 0 (nothing written then). */
ZORV_API int32_t ZORV_CALL ReadSensors(const int32_t* sensors, int32_t count, int32_t* values);

/* The drive of a fan of the catalogue, read at the call: 0 (off) .. 255 (full),
 * -1 when none is known or the index is not a fan (as GetFanDrive, which a
 * fan channel's INDEX answers). */
ZORV_API int32_t ZORV_CALL GetSensorDrive(int32_t sensor);

#ifdef __cplusplus
}
#endif

#endif /* ZORV_H */
