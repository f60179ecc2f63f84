// What a chip's sysfs folder tells without libsensors: the device it hangs
// on, its hwmon number and the inputs the kernel files there. libsensors
// names a chip by its driver, bus and address, and takes that name as
// unique: two ACPI fans, or two chips without a device ("virtual", address
// 0), get one name, and every lookup by it finds the first. Here each gets a
// name of its own, and a chip that libsensors cannot tell from an earlier
// one is read from its own folder.
#pragma once

#include <string>
#include <vector>

#include "HwmonMap.h"

namespace zorv::hwmon {

// The device's own name ("PNP0C0B:01") that the chip's device link leads
// to; empty for a chip without one (libsensors' "virtual"). chipPath is
// the chip's attribute folder: its hwmon folder, or that folder's device.
std::string deviceNameOf(const std::string& chipPath);
// 5 for .../hwmon5 and .../hwmon5/device; -1 when no hwmon folder is named.
int hwmonNumberOf(const std::string& chipPath);

// Gives each chip whose name an earlier one shares a name of its own, the
// same on every start whatever the kernel numbered them and whatever order
// libsensors found them in. Of chips named alike, the one whose device's
// name sorts first (without devices: the lowest hwmon number) keeps the
// name, so sensors stored under it stay with a chip of that name; each
// other one adds its device's name ("acpi_fan-isa-0000-PNP0C0B_01"), and a
// chip without a device its place among the others ("lm75-virtual-0-2": its
// driver registers them in the same order on every start). Chips named once
// keep their names. Names stay within zorv.conf's CHIP characters.
void nameAlikeChips(std::vector<ChipInfo>& chips);

// One measuring input of a chip's folder: its feature with the driver's
// label and limits, its input file and what the file's number is divided
// by for libsensors' unit (volts, RPM, degrees Celsius, watts, joules,
// amperes, percent).
struct FolderInput {
    FeatureInfo feature;
    std::string file;
    double scale = 1;
};
// The inputs of a chip's folder in libsensors' order (in, fan, temp, power,
// energy, curr, humidity, each by number). Switches and flags are left out.
std::vector<FolderInput> folderInputs(const std::string& folder);

}  // namespace zorv::hwmon
