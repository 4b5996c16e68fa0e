#!/usr/bin/env python3
"""Writes assets/audio/ringtone.wav, the looping ring of an incoming call.

A ring is two bursts and a pause: each burst trills softly between G5 and B5 (a major third), every note
shaped with a raised-cosine edge so that the trill has no clicks, the burst faded in and out. The file ends in
silence so that it loops without a seam. 16-bit mono at 22050 Hz keeps it small; the output is the same on
every run.

    tools/ringtone/make_ringtone.py [output path]
"""
import math
import pathlib
import struct
import sys
import wave

RATE = 22050
PEAK = 0.45
TONES = (783.99, 987.77)   # G5 and B5
NOTE = 0.075               # seconds per note of the trill
EDGE = 0.006               # raised-cosine edge of every note
BURST = 0.9
PATTERN = (("burst", BURST), ("rest", 0.3), ("burst", BURST), ("rest", 1.4))


def note(frequency, seconds):
    count = int(seconds * RATE)
    edge = int(EDGE * RATE)
    out = []
    for i in range(count):
        t = i / RATE
        # A little of the octave above makes the note warmer than a bare sine.
        value = math.sin(2 * math.pi * frequency * t) + 0.18 * math.sin(4 * math.pi * frequency * t)
        if i < edge:
            value *= 0.5 - 0.5 * math.cos(math.pi * i / edge)
        elif i >= count - edge:
            value *= 0.5 - 0.5 * math.cos(math.pi * (count - 1 - i) / edge)
        out.append(value / 1.18)
    return out


def burst(seconds):
    samples = []
    n = 0
    while len(samples) < int(seconds * RATE):
        samples += note(TONES[n % 2], NOTE)
        n += 1
    samples = samples[: int(seconds * RATE)]
    fade = int(0.04 * RATE)
    for i in range(fade):
        gain = i / fade
        samples[i] *= gain
        samples[-1 - i] *= gain
    return samples


def main():
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else (
        pathlib.Path(__file__).resolve().parents[2] / "assets" / "audio" / "ringtone.wav")
    samples = []
    for kind, seconds in PATTERN:
        samples += burst(seconds) if kind == "burst" else [0.0] * int(seconds * RATE)
    frames = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * PEAK * 32767))) for s in samples)
    target.parent.mkdir(parents=True, exist_ok=True)
    with wave.open(str(target), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


if __name__ == "__main__":
    main()
