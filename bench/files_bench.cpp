// Picture files as the command line and Open / Save As use them: BMP rows read straight into a
// picture and written from it, JPEG through a file image. Files live in the temporary folder.

#include "bench_pictures.h"

#include "codecs/picture_file.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace cpx;

std::string benchFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / ("cpx_bench_" + std::to_string(::getpid()) + "_" + name)).string();
}

void pictureArgs(benchmark::internal::Benchmark* b)
{
    b->Args({1920, 1080})->Args({4096, 4096})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void readFile(benchmark::State& state, PictureFormat format, const char* name)
{
    const std::string path = benchFile(name);
    writePictureFile(path, bench::texturedPicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))), format);
    for (auto _ : state) {
        Bitmap picture = readPictureFile(path);
        benchmark::DoNotOptimize(picture.bits());
    }
    std::filesystem::remove(path);
}

// Each write makes a new file, as a batch run does; Flushed adds the flush a replaced file gets.
void writeFile(benchmark::State& state, PictureFormat format, Durability durability, const char* name)
{
    const std::string path = benchFile(name);
    const Bitmap picture = bench::texturedPicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
        writePictureFile(path, picture, format, durability);
    }
    std::filesystem::remove(path);
}

void BmpReadFile(benchmark::State& state) { readFile(state, PictureFormat::Bmp, "read.bmp"); }
void JpegReadFile(benchmark::State& state) { readFile(state, PictureFormat::Jpeg, "read.jpg"); }
void BmpWriteNewFile(benchmark::State& state) { writeFile(state, PictureFormat::Bmp, Durability::KeepOld, "new.bmp"); }
void BmpWriteFlushedFile(benchmark::State& state) { writeFile(state, PictureFormat::Bmp, Durability::Flushed, "flushed.bmp"); }
void JpegWriteNewFile(benchmark::State& state) { writeFile(state, PictureFormat::Jpeg, Durability::KeepOld, "new.jpg"); }

BENCHMARK(BmpReadFile)->Apply(pictureArgs);
BENCHMARK(JpegReadFile)->Apply(pictureArgs);
BENCHMARK(BmpWriteNewFile)->Apply(pictureArgs);
BENCHMARK(BmpWriteFlushedFile)->Apply(pictureArgs);
BENCHMARK(JpegWriteNewFile)->Apply(pictureArgs);

} // namespace
