// Polls libzorv as the monitor does, for a benchmark that counts the system
// calls around it: the twelve channels, the read failures and the fans'
// drives, then one sleep.
//   poll_loop POLLS [MILLISECONDS]
#include <zorv.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: poll_loop POLLS [MILLISECONDS]\n");
        return 2;
    }
    const long polls = std::strtol(argv[1], nullptr, 10);
    const long ms = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 100;
    int16_t (*const channels[])() = {GetFanCPURPM, GetFanPowerRPM, GetFanChasisRPM, GetCPUTemperature,
                                     GetMBTemperature, GetVoltIN0, GetVoltIN1, GetVoltIN2,
                                     GetVoltIN3, GetVoltIN4, GetVoltIN5, GetVoltIN6};
    const int32_t mask = GetChannelMask();
    long sum = 0;
    for (long p = 0; p < polls; ++p) {
        for (int c = 0; c < 12; ++c) {
            if (!(mask & (1 << c))) continue;
            sum += channels[c]();
            sum += GetReadFailures() != 0;
            if (c < 3) sum += GetFanDrive(c);
        }
        const timespec gap{ms / 1000, (ms % 1000) * 1000000};
        clock_nanosleep(CLOCK_MONOTONIC, 0, &gap, nullptr);
    }
    std::printf("%ld\n", sum);
    return 0;
}
