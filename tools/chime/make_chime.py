#!/usr/bin/env python3
"""Writes assets/audio/chime.wav, the short chime of a second incoming call during a call.

Two soft notes a fourth apart (E6 then A5), each with a quick raised-cosine attack and an exponential decay,
so that it is heard over a conversation without drowning it and never clicks. Half a second, 16-bit mono at
22050 Hz like the ringtone; the output is the same on every run.

    tools/chime/make_chime.py [output path]
"""
import math
import pathlib
import struct
import sys
import wave

RATE = 22050
PEAK = 0.35
NOTES = ((1318.51, 0.0), (880.0, 0.14))   # (frequency, start in seconds)
LENGTH = 0.5
ATTACK = 0.004
DECAY = 0.09                               # seconds for the note to fall by 1/e


def main():
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else (
        pathlib.Path(__file__).resolve().parents[2] / "assets" / "audio" / "chime.wav")
    count = int(LENGTH * RATE)
    samples = [0.0] * count
    for frequency, start in NOTES:
        first = int(start * RATE)
        attack = int(ATTACK * RATE)
        for i in range(count - first):
            t = i / RATE
            envelope = math.exp(-t / DECAY)
            if i < attack:
                envelope *= 0.5 - 0.5 * math.cos(math.pi * i / attack)
            samples[first + i] += envelope * math.sin(2 * math.pi * frequency * t)
    # The second note starts over the tail of the first: scale the sum back so that nothing clips.
    loudest = max(abs(s) for s in samples)
    samples = [s / loudest for s in samples]
    fade = int(0.02 * RATE)
    for i in range(fade):
        samples[-1 - i] *= i / fade
    frames = b"".join(struct.pack("<h", int(round(s * PEAK * 32767))) for s in samples)
    target.parent.mkdir(parents=True, exist_ok=True)
    with wave.open(str(target), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


if __name__ == "__main__":
    main()
