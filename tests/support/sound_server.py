"""A private sound server for the end-to-end tests: PulseAudio with a null
sink as its only sink, and a recording of everything played into it, read
back as sample values and the onsets of the sounds."""
import os
import shutil
import struct
import subprocess

RATE = 16000  # recording: 16 kHz, mono, signed 16 bit


class SoundServer:
    """A private PulseAudio server whose only sink is a null sink, and a
    recording of everything played into it."""

    def __init__(self, parent_dir, env, spawn, wait_for):
        """`spawn(argv, env=...)` starts a process that lives as long as the
        test's session; `wait_for(predicate, timeout, what)` is the test's
        bounded wait."""
        self.dir = os.path.join(parent_dir, "pulse")
        os.makedirs(os.path.join(self.dir, "home"))
        os.makedirs(os.path.join(self.dir, "runtime"), mode=0o700)
        self.socket = os.path.join(self.dir, "native")
        self.env = dict(env, HOME=os.path.join(self.dir, "home"),
                        XDG_RUNTIME_DIR=os.path.join(self.dir, "runtime"),
                        PULSE_RUNTIME_PATH=os.path.join(self.dir, "runtime"),
                        PULSE_SERVER="unix:" + self.socket)
        self.env.pop("DISPLAY", None)
        spawn(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                 "--disallow-exit", "--disable-shm=yes", "--log-target=stderr",
                 "--load=module-null-sink sink_name=recorder rate=48000",
                 f"--load=module-native-protocol-unix socket={self.socket} auth-anonymous=1"],
                env=self.env)
        wait_for(lambda: subprocess.run(["pactl", "info"], env=self.env, capture_output=True,
                                        timeout=10).returncode == 0, 20, "the sound server")
        # A WAV file that grows while the program plays; read as it stands.
        self.recording = os.path.join(self.dir, "recording.wav")
        spawn(["parec", "-d", "recorder.monitor", "--file-format=wav", "--format=s16le",
                 f"--rate={RATE}", "--channels=1", "--latency-msec=20", self.recording],
                env=self.env)
        wait_for(lambda: len(self.samples()) > RATE // 2, 10, "the recording to run")

    def samples(self):
        if not os.path.exists(self.recording):
            return ()
        with open(self.recording, "rb") as f:
            data = f.read()
        at = data.find(b"data", 12)
        if at < 0:
            return ()
        data = data[at + 8:]
        n = len(data) // 2
        return struct.unpack(f"<{n}h", data[:2 * n])

    def bursts(self, start=0):
        """Onsets (s) of the sounds recorded from sample `start` on: runs of
        5 ms frames louder than the threshold, apart by at least 40 ms of quiet."""
        frame = RATE // 200
        s = self.samples()
        onsets, quiet, loud = [], 999, False
        for i in range(start, len(s) - frame, frame):
            level = max(abs(v) for v in s[i:i + frame])
            if level > 800:
                if not loud and quiet >= 8:
                    onsets.append(i / RATE)
                loud, quiet = True, 0
            else:
                loud = False
                quiet += 1
        return onsets

    def position(self):
        return len(self.samples())

    def save(self, path):
        shutil.copyfile(self.recording, path)


def off_schedule(onsets, spacing_s):
    """How far each sound began from its place in an evenly spaced sequence
    that starts at the first one, in ms. The program plays a sequence on
    fixed deadlines, so one late sound on a busy machine is followed by one
    on time (gaps of 345 and 145 ms for 250): each sound is held to its own
    deadline, not to the gap before it."""
    return [round((t - onsets[0] - i * spacing_s) * 1000) for i, t in enumerate(onsets)]
