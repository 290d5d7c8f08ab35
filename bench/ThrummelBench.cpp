// thrummel against sox on the same files in the same run: the wall time of rendering a
// ten-minute stereo file through the effect, next to `sox IN OUT gain -1` on it, and the
// peak resident memory of thrummel for a one-minute and a sixty-minute input, which
// streaming keeps the same.
//
//   thr_thrummel_bench [--repeat N] [--folder DIR]
//
// Inputs are 16-bit stereo WAV at 44.1 kHz (drum-like noise bursts), written to DIR (default
// $TMPDIR or /tmp) and removed afterwards; the sixty-minute one takes about 640 MB, and so
// does its output. Each timed command runs N times (default 3), alternating, and the
// fastest run of each is compared, which is the fairest figure on a shared machine.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef THR_TOOL_FILE
#define THR_TOOL_FILE "thrummel"
#endif

namespace
{
constexpr int kRate = 44100;

struct Run
{
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;
    long peakKilobytes = 0;
    int status = -1;
};

// Runs the command with its output thrown away; times it and asks the kernel for its peak
// resident memory.
Run run(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& argument : command)
    {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // Or the child's stdio would write out what this process has buffered.
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0)
    {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    Run result;
    rusage usage{};
    int status = 0;
    wait4(child, &status, 0, &usage);
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    result.peakKilobytes = usage.ru_maxrss;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void put(std::ofstream& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
    {
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A 16-bit stereo WAV file of the given length: a noise burst with a fast decay every quarter
// second, different in each channel.
void writeInput(const std::string& path, int minutes)
{
    const std::uint64_t frames = static_cast<std::uint64_t>(minutes) * 60 * kRate;
    const std::uint32_t soundBytes = static_cast<std::uint32_t>(frames * 4);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    put(out, 36 + soundBytes, 4);
    out.write("WAVEfmt ", 8);
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, 2, 2);
    put(out, kRate, 4);
    put(out, kRate * 4, 4);
    put(out, 4, 2);
    put(out, 16, 2);
    out.write("data", 4);
    put(out, soundBytes, 4);
    std::uint32_t noise = 12345;
    std::vector<char> block(static_cast<std::size_t>(kRate) * 4);
    for (std::uint64_t start = 0; start < frames; start += kRate)
    {
        const std::uint64_t count = std::min<std::uint64_t>(kRate, frames - start);
        for (std::uint64_t n = 0; n < count; ++n)
        {
            const double envelope = 0.7 * std::exp(-static_cast<double>((start + n) % (kRate / 4)) / 2000.0);
            for (int channel = 0; channel < 2; ++channel)
            {
                noise = noise * 1664525u + 1013904223u;
                const double sample = envelope * (static_cast<double>(noise >> 8) / 8388608.0 - 1.0);
                const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(sample * 32767.0));
                block[n * 4 + channel * 2] = static_cast<char>(value & 0xFF);
                block[n * 4 + channel * 2 + 1] = static_cast<char>(value >> 8);
            }
        }
        out.write(block.data(), static_cast<std::streamsize>(count * 4));
    }
}

Run fastest(const std::vector<Run>& runs)
{
    return *std::min_element(runs.begin(), runs.end(),
                             [](const Run& a, const Run& b) { return a.wallSeconds < b.wallSeconds; });
}
} // namespace

int main(int argc, char** argv)
{
    int repeat = 3;
    std::string folder = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--repeat") == 0)
        {
            repeat = std::max(1, std::atoi(argv[i + 1]));
        }
        else if (std::strcmp(argv[i], "--folder") == 0)
        {
            folder = argv[i + 1];
        }
    }
    const std::string tool = THR_TOOL_FILE;
    const std::string base = folder + "/thr-bench-" + std::to_string(getpid());
    const std::string out = base + "-out.wav";

    const std::string ten = base + "-10min.wav";
    writeInput(ten, 10);
    std::vector<Run> thrummelRuns;
    std::vector<Run> soxRuns;
    for (int i = 0; i < repeat; ++i)
    {
        thrummelRuns.push_back(run({tool, "render", ten, out}));
        soxRuns.push_back(run({"sox", ten, out, "gain", "-1"}));
    }
    std::remove(ten.c_str());
    const Run thrummel = fastest(thrummelRuns);
    const Run sox = fastest(soxRuns);
    if (thrummel.status != 0 || sox.status != 0)
    {
        std::fprintf(stderr, "a command failed: thrummel exit %d, sox exit %d (is sox installed?)\n",
                     thrummel.status, sox.status);
        return 1;
    }
    std::printf("10-minute stereo 16-bit WAV, fastest of %d runs each:\n", repeat);
    std::printf("  thrummel render IN OUT   wall %6.2f s  cpu %6.2f s  peak %6.1f MB\n", thrummel.wallSeconds,
                thrummel.cpuSeconds, static_cast<double>(thrummel.peakKilobytes) / 1024.0);
    std::printf("  sox IN OUT gain -1       wall %6.2f s  cpu %6.2f s  peak %6.1f MB\n", sox.wallSeconds,
                sox.cpuSeconds, static_cast<double>(sox.peakKilobytes) / 1024.0);
    std::printf("  thrummel / sox           wall %6.2fx     cpu %6.2fx   (goal: at most 0.80x)\n",
                thrummel.wallSeconds / sox.wallSeconds, thrummel.cpuSeconds / sox.cpuSeconds);

    std::printf("Peak resident memory of thrummel (goal: under 40 MB, the same for both):\n");
    for (int minutes : {1, 60})
    {
        const std::string input = base + "-" + std::to_string(minutes) + "min.wav";
        writeInput(input, minutes);
        const Run render = run({tool, "render", input, out});
        std::remove(input.c_str());
        std::printf("  %2d-minute input          wall %6.2f s  peak %6.1f MB%s\n", minutes,
                    render.wallSeconds, static_cast<double>(render.peakKilobytes) / 1024.0,
                    render.status == 0 ? "" : "  (failed)");
    }
    std::remove(out.c_str());
    return 0;
}
