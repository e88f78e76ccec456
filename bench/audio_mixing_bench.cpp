// One second of mixed output: 8 music tracks (the sample music, streamed and looping) and 16
// sound effects (the sample interface sounds, looping), 60 frames of 1/60 s into a null device.
// The time of an iteration is the share of a second that mixing a second takes ("share").
// The shaped variant gives every track a pitch shift and a bus of all four effects.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/audio/AudioKit.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/SoundEffects.h"
#include "platform/core/Director.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "tests/platform/PackageFiles.h"

namespace {

constexpr int kTracks = 8;
constexpr int kEffects = 16;

void mixOneSecond(benchmark::State& state, bool shaped) {
    fixtures::usePackageUnder(fixtures::committedContentRoot());
    pf::Director& director = pf::Director::instance();
    director.reset();
    int activity = 0;
    pf::AudioKit::start(&activity);
    pf::NullAudioDevice device(pf::AudioOutput::kRate);
    pf::AudioOutput::attach(&device);
    director.getScheduler().schedule([](float dt) { pf::AudioKit::update(dt); }, &device, "kit", 0,
                                     pf::Scheduler::kRepeatForever, 0, false);
    for (int i = 0; i < kTracks; ++i) {
        pf::AudioStream track = pf::AudioKit::openStream("sound/bgm/field.ogg", pf::StreamSource::Asset);
        track.setLoopCount(-1);
        track.setVolume(0.3f);
        track.setPan(-1 + 2.0f * i / (kTracks - 1));
        track.setPlayPosition(i * 11025);
        if (shaped) {
            track.setPitchShift(float(i - 4));
            pf::AudioBus bus = pf::AudioKit::createBus();
            for (pf::EffectKind kind : {pf::EffectKind::BiquadFilter, pf::EffectKind::BitCrusher,
                                        pf::EffectKind::RingModulator, pf::EffectKind::Distortion})
                bus.addEffect(pf::AudioKit::createEffect(kind));
            track.setBus(bus);
        }
        track.play();
    }
    const char* sounds[] = {"SYSTEM/sound/decision.mp3", "SYSTEM/sound/cancel.ogg", "SYSTEM/sound/save_complete.mp3",
                            "SYSTEM/sound/decision.ogg"};
    for (int i = 0; i < kEffects; ++i) pf::SoundEffects::instance().play(sounds[i % 4], true, 0.2f);
    director.advance(0.5);  // every file open and decoding

    for (auto _ : state) director.advance(1.0);
    state.counters["share"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
    if (device.framesWritten() < pf::AudioOutput::kRate) state.SkipWithError("nothing was mixed");

    pf::AudioOutput::detach(&device);
    pf::SoundEffects::instance().reset();
    pf::AudioKit::shutdown();
    director.reset();
    fixtures::releasePackage();
}

void BM_MixOneSecondOf8TracksAnd16Effects(benchmark::State& state) { mixOneSecond(state, false); }
BENCHMARK(BM_MixOneSecondOf8TracksAnd16Effects)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MixOneSecondOf8ShapedTracksAnd16Effects(benchmark::State& state) { mixOneSecond(state, true); }
BENCHMARK(BM_MixOneSecondOf8ShapedTracksAnd16Effects)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
