// Polls libzorv as the monitor does, for a benchmark that counts the system
// calls around it: the twelve channels, the read failures and the fans'
// drives, then one sleep. With "extras", every sensor of the catalogue too,
// in one ReadSensors call, and the drives of its watched fans.
//   poll_loop POLLS [MILLISECONDS [extras]]
#include <zorv.h>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: poll_loop POLLS [MILLISECONDS [extras]]\n");
        return 2;
    }
    const long polls = std::strtol(argv[1], nullptr, 10);
    const long ms = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 100;
    int16_t (*const channels[])() = {GetFanCPURPM, GetFanPowerRPM, GetFanChasisRPM, GetCPUTemperature,
                                     GetMBTemperature, GetVoltIN0, GetVoltIN1, GetVoltIN2,
                                     GetVoltIN3, GetVoltIN4, GetVoltIN5, GetVoltIN6};
    const int32_t mask = GetChannelMask();
    // The catalogue is asked once, as the monitor asks it at the start.
    std::vector<int32_t> sensors, fans;
    if (argc > 3 && std::strcmp(argv[3], "extras") == 0) {
        std::string text(static_cast<std::size_t>(GetSensorCatalog(nullptr, 0)), '\0');
        GetSensorCatalog(text.data(), static_cast<int32_t>(text.size()));
        for (std::size_t at = 0; (at = text.find("sensor\t", at)) != std::string::npos; ++at) {
            const int32_t index = static_cast<int32_t>(std::strtol(text.c_str() + at + 7, nullptr, 10));
            sensors.push_back(index);
            const std::size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end - at);
            if (line.find("\tfan\t") != std::string::npos && line.find("\twatch\t") != std::string::npos)
                fans.push_back(index);
        }
        std::fprintf(stderr, "poll_loop: %zu sensors beyond the twelve, %zu watched fans\n", sensors.size(), fans.size());
    }
    std::vector<int32_t> values(sensors.size());
    long sum = 0;
    for (long p = 0; p < polls; ++p) {
        for (int c = 0; c < 12; ++c) {
            if (!(mask & (1 << c))) continue;
            sum += channels[c]();
            sum += GetReadFailures() != 0;
            if (c < 3) sum += GetFanDrive(c);
        }
        if (!sensors.empty()) {
            sum += ReadSensors(sensors.data(), static_cast<int32_t>(sensors.size()), values.data());
            for (int32_t f : fans) sum += GetSensorDrive(f);
        }
        const timespec gap{ms / 1000, (ms % 1000) * 1000000};
        clock_nanosleep(CLOCK_MONOTONIC, 0, &gap, nullptr);
    }
    // The process's own CPU time, start included, for a comparison without strace.
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const double cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e6 +
                       static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
    std::fprintf(stderr, "poll_loop: cpu_us %.0f\n", cpu);
    std::printf("%ld\n", sum);
    return 0;
}
