// Time per drawing primitive on the editor's window size (500 × 350), through the drawing
// context on the build's surface: a short line, a slider-handle sized rectangle outline, a
// small filled ellipse and a small polygon. Short shapes on a large surface show what a
// primitive costs beyond its own pixels.
#include "gui/OffscreenContext.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int kWindowWidth = 500;
constexpr int kWindowHeight = 350;

// Runs draw(context) on a window-sized surface, white pen and brush on black.
template <typename Draw>
void timeDrawing(benchmark::State& state, Draw&& draw)
{
    OffscreenContext context(nullptr, kWindowWidth, kWindowHeight, kColorBlack);
    context.setFrameColor(kColorWhite);
    context.setFillColor(kColorWhite);
    for (auto _ : state)
    {
        draw(context);
    }
}

void shortLine(benchmark::State& state)
{
    timeDrawing(state,
                [](OffscreenContext& context)
                {
                    context.moveTo(GuiPoint(100, 100));
                    context.lineTo(GuiPoint(120, 104));
                });
}
BENCHMARK(shortLine);

void rectangleOutline(benchmark::State& state)
{
    timeDrawing(state, [](OffscreenContext& context) { context.drawRect(GuiRect(200, 100, 230, 115)); });
}
BENCHMARK(rectangleOutline);

void smallFilledEllipse(benchmark::State& state)
{
    timeDrawing(state, [](OffscreenContext& context) { context.fillEllipse(GuiRect(300, 200, 316, 216)); });
}
BENCHMARK(smallFilledEllipse);

void smallPolygon(benchmark::State& state)
{
    const GuiPoint triangle[3] = {GuiPoint(50, 300), GuiPoint(70, 300), GuiPoint(60, 285)};
    timeDrawing(state, [&triangle](OffscreenContext& context) { context.fillPolygon(triangle, 3); });
}
BENCHMARK(smallPolygon);

} // namespace

BENCHMARK_MAIN();
