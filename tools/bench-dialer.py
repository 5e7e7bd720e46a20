#!/usr/bin/env python3
"""The whole dialer's figures, as a subscriber meets it, beside other phones in
the same run: the real program on an Xvfb display with a saved login against the
operator simulator, and linphonec, baresip and twinkle where installed, all
registering with one kamailio registrar on 127.0.0.1 whose calls to 2001 a sipp
party answers. Every figure counts from process start.

    python3 tools/bench-dialer.py [--runs N] [--idle SECONDS] [--only NAME,...] [--keep] [BUILD_DIR]

Per program and run: start -> registered (the registrar's 200, on the wire),
-> main window shown (windowed phones), -> "Ready" (the dialer's balance
request, made right before it shows); RSS and PSS registered and idle, and
with a call up; shared libraries mapped; idle CPU and wake-ups a second.
Prints min / median / max of N runs, then where the dialer's memory goes.
Needs xvfb, xdotool, kamailio and sip-tester; the other phones come from
linphone-cli, baresip and twinkle. Stops everything it started.
"""
import argparse
import os
import re
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TICK = os.sysconf("SC_CLK_TCK")
CALLEE = "2001"

# Registers everyone without a password, logs each 200 it gives and each answered call, and hands
# calls to 2001 to the sipp party.
KAMAILIO = """#!KAMAILIO
listen=udp:127.0.0.1:{port}
children=1
disable_tcp=yes
log_stderror=yes
log_prefix=""
debug=0
mpath="/usr/lib/x86_64-linux-gnu/kamailio/modules/"
loadmodule "tm.so"
loadmodule "sl.so"
loadmodule "rr.so"
loadmodule "pv.so"
loadmodule "usrloc.so"
loadmodule "registrar.so"
loadmodule "textops.so"
loadmodule "siputils.so"
loadmodule "xlog.so"
request_route {{
  if (has_totag()) {{ loose_route(); t_relay(); exit; }}
  if (is_method("REGISTER")) {{
    if (save("location")) {{ xlog("L_ALERT", "BENCH registered $tU\\n"); }}
    exit;
  }}
  if (is_method("INVITE")) {{
    record_route();
    t_on_reply("ANSWER");
    if ($rU == "{callee}") {{ $du = "sip:127.0.0.1:{answerer}"; t_relay(); exit; }}
  }}
  if (!lookup("location")) {{ sl_send_reply("404", "Not Found"); exit; }}
  t_relay();
}}
onreply_route[ANSWER] {{
  if ($rs == 200) {{ xlog("L_ALERT", "BENCH answered $fU\\n"); }}
}}
"""


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def archived(text):
    """A text as the data files keep it: FF FE FF, the length, UTF-16LE."""
    data = text.encode("utf-16-le")
    return b"\xff\xfe\xff" + bytes([len(text)]) + data


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def context_switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as status:
                for line in status:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass
    return total


def rollup(pid):
    values = {}
    with open(f"/proc/{pid}/smaps_rollup") as smaps:
        for line in smaps:
            parts = line.split()
            if len(parts) >= 2 and parts[0] in ("Rss:", "Pss:", "Anonymous:", "Private_Clean:"):
                values[parts[0][:-1]] = int(parts[1]) / 1024
    return values


def libraries(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return len({line.split()[-1] for line in maps if ".so" in line.split()[-1]})


def memory_by_mapping(pid):
    """Rss in MB per mapped file (or [heap], [anon] ...), largest first."""
    sizes, name = {}, "[anon]"
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            parts = line.split()
            if "-" in parts[0] and len(parts) >= 5 and ":" in parts[3]:
                name = parts[5] if len(parts) > 5 else "[anon]"
            elif parts[0] == "Rss:":
                sizes[name] = sizes.get(name, 0) + int(parts[1]) / 1024
    return sorted(sizes.items(), key=lambda item: -item[1])


def lines_of(path):
    try:
        with open(path, errors="replace") as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


class Services:
    """Xvfb, the operator simulator, the registrar and the answering party, for all runs."""

    def __init__(self, build, folder):
        self.folder = folder
        self.processes = []
        self.display = self._start_display()
        self.web, self.provisioning, self.registrar, answerer = (free_port() for _ in range(4))
        config = subprocess.run([f"{build}/bin/ringlark-operator", "--print-config"], capture_output=True,
                                text=True, check=True).stdout
        replace = {"provisioning_port": self.provisioning, "web_port": self.web,
                   "registrarip": f"127.0.0.1:{self.registrar}",
                   "myaccounts": f"http://127.0.0.1:{self.web}/cdr?user=u1s1er"}
        lines = []
        for line in config.splitlines():
            key = line.split(" = ")[0]
            lines.append(f"{key} = {replace[key]}" if key in replace else line)
        with open(f"{folder}/operator.conf", "w") as out:
            out.write("\n".join(lines) + "\n")
        with open(f"{folder}/kamailio.cfg", "w") as out:
            out.write(KAMAILIO.format(port=self.registrar, callee=CALLEE, answerer=answerer))
        self.operator_log, self.registrar_log = f"{folder}/operator.log", f"{folder}/registrar.log"
        self._spawn([f"{build}/bin/ringlark-operator", "--config", f"{folder}/operator.conf"], self.operator_log)
        self._spawn(["kamailio", "-f", f"{folder}/kamailio.cfg", "-DD", "-E", "-Y", folder, "-P",
                     f"{folder}/kamailio.pid"], self.registrar_log)
        self._spawn(["sipp", "-sn", "uas", "-i", "127.0.0.1", "-mi", "127.0.0.1", "-p", str(answerer), "-mp",
                     str(free_port()), "-bind_local", "-nostdin", "-timeout", "3600s"], os.devnull, cwd=folder)
        time.sleep(0.7)

    def _spawn(self, command, log, cwd=None):
        self.processes.append(subprocess.Popen(command, stdout=open(log, "w"), stderr=subprocess.STDOUT,
                                               start_new_session=True, cwd=cwd))

    def _start_display(self):
        """Xvfb on a display of its choosing; its number comes as a line of digits."""
        out = f"{self.folder}/xvfb.out"
        self.processes.append(subprocess.Popen(
            ["Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            stdout=open(out, "w"), stderr=subprocess.DEVNULL, start_new_session=True))
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            numbers = [line.strip() for line in lines_of(out) if line.strip().isdigit()]
            if numbers:
                return f":{numbers[0]}"
            time.sleep(0.05)
        raise RuntimeError("Xvfb did not start")

    def count(self, log, text):
        return sum(text in line for line in lines_of(log))

    def stop(self):
        for process in reversed(self.processes):
            try:
                os.killpg(process.pid, signal.SIGTERM)  # kamailio's children go with it
            except ProcessLookupError:
                pass
            process.wait()


def find_window(display, name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                           env=dict(os.environ, DISPLAY=display), capture_output=True, text=True)
    return found.stdout.split()[0] if found.stdout.split() else None


class Phone:
    """One program under test; subclasses say how to start it and how to dial."""
    name = user = window = None

    def __init__(self, build, services, home):
        self.build, self.services, self.home = build, services, home
        self.env = dict(os.environ, HOME=home, DISPLAY=services.display, XDG_DATA_HOME=f"{home}/data",
                        XDG_CONFIG_HOME=f"{home}/config", XDG_RUNTIME_DIR=f"{home}/runtime")
        for folder in ("data", "config", "runtime"):
            os.makedirs(f"{home}/{folder}", mode=0o700, exist_ok=True)

    def available(self):
        return True

    def start(self):
        raise NotImplementedError

    def dial(self, process):
        raise NotImplementedError

    def stop(self, process):
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Ringlark(Phone):
    name, user, window = "ringlark", "demo", "^Ringlark$"

    def start(self):
        data = f"{self.home}/data/Ringlark"
        os.makedirs(data)
        os.makedirs(f"{self.home}/config/ringlark")
        with open(f"{data}/account_Ringlark.bin", "wb") as account:
            account.write(struct.pack("<i", 1) + archived("demo") + archived("demo"))
        with open(f"{data}/codec_Ringlark.bin", "wb") as codecs:  # what the sipp party speaks
            codecs.write(struct.pack("<i", 1) + archived("PCMU/8000/1") + struct.pack("<i", 0))
        with open(f"{self.home}/config/ringlark/operator.conf", "w") as conf:
            conf.write(f"[services]\nprovisioning_url = http://127.0.0.1:{self.services.provisioning}/\n")
        env = dict(self.env, QT_QPA_PLATFORM="xcb", RINGLARK_TEST_MESSAGES=f"{self.home}/messages")
        env.pop("QT_XCB_GL_INTEGRATION", None)
        return subprocess.Popen([f"{self.build}/bin/ringlark"], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    def dial(self, process):
        window = find_window(self.services.display, self.window)
        if window:
            subprocess.run(["xdotool", "windowfocus", "--sync", window, "type", CALLEE],
                           env=dict(os.environ, DISPLAY=self.services.display))
            subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "Return"],
                           env=dict(os.environ, DISPLAY=self.services.display))


class ConsolePhone(Phone):
    """A phone without a window: the program of its name, dialling by a command on its input."""
    dial_command = None

    def available(self):
        return shutil.which(self.name) is not None

    def launch(self, command):
        return subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, env=self.env)

    def dial(self, process):
        process.stdin.write(f"{self.dial_command} sip:{CALLEE}@127.0.0.1:{self.services.registrar}\n".encode())
        process.stdin.flush()

    def stop(self, process):
        process.kill()
        process.wait()


class Linphonec(ConsolePhone):
    name, user, dial_command = "linphonec", "linphonec", "call"

    def start(self):
        rc = f"{self.home}/linphonerc"
        with open(rc, "w") as f:
            f.write(f"[sip]\nsip_port=-1\nsip_tcp_port=0\nbind_address=127.0.0.1\ndefault_proxy=0\n"
                    f"[rtp]\nbind_address=127.0.0.1\n"
                    f"[proxy_0]\nreg_proxy=<sip:127.0.0.1:{self.services.registrar}>\n"
                    f"reg_identity=sip:{self.user}@127.0.0.1:{self.services.registrar}\n"
                    f"reg_expires=300\nreg_sendregister=1\n"
                    f"[sound]\nplayback_dev_id=\ncapture_dev_id=\n")
        os.makedirs(f"{self.home}/.local/share/linphone", exist_ok=True)
        return self.launch(["linphonec", "-c", rc])


class Baresip(ConsolePhone):
    name, user, dial_command = "baresip", "baresip", "/dial"

    def start(self):
        conf = f"{self.home}/baresip"
        os.makedirs(conf)
        with open(f"{conf}/accounts", "w") as f:
            f.write(f"<sip:{self.user}@127.0.0.1:{self.services.registrar}>;regint=300\n")
        with open(f"{conf}/config", "w") as f:
            f.write(f"sip_listen 127.0.0.1:{free_port()}\nmodule_path /usr/lib/baresip/modules\n"
                    "module stdio.so\nmodule g711.so\nmodule aufile.so\n"
                    f"audio_source aufile,/dev/zero\naudio_player aufile,{self.home}/heard.wav\n"
                    "module_app account.so\nmodule_app menu.so\n")
        return self.launch(["baresip", "-f", conf])


class Twinkle(Phone):
    name, user, window = "twinkle", "twinkle", "^Twinkle"

    def available(self):
        return shutil.which("twinkle") is not None

    def start(self):
        os.makedirs(f"{self.home}/.twinkle")
        registrar = f"127.0.0.1:{self.services.registrar}"
        with open(f"{self.home}/.twinkle/bench.cfg", "w") as f:
            f.write(f"user_name={self.user}\nuser_domain={registrar}\nauth_name={self.user}\n"
                    f"registrar={registrar}\nregister_at_startup=yes\nregistration_time=300\n")
        with open(f"{self.home}/.twinkle/twinkle.sys", "w") as f:  # no sound card here: ALSA's null device
            f.write("dev_ringtone=alsa:null\ndev_speaker=alsa:null\ndev_mic=alsa:null\nvalidate_audio_dev=no\n"
                    "gui_use_systray=no\n")
        self.sip_port = free_port()
        return subprocess.Popen(["twinkle", "-f", "bench", "--force", "--sip-port", str(self.sip_port),
                                 "--rtp-port", str(free_port() & ~1)], stdout=open(f"{self.home}/out", "w"),
                                stderr=subprocess.STDOUT, env=self.env, start_new_session=True)

    def dial(self, process):
        subprocess.run(["twinkle", "--immediate", "--call", f"sip:{CALLEE}@127.0.0.1:{self.services.registrar}"],
                       env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)

    def stop(self, process):
        os.killpg(process.pid, signal.SIGKILL)  # it does not end on SIGTERM
        process.wait()


def one_run(phone, services, idle_seconds):
    registered_before = services.count(services.registrar_log, f"BENCH registered {phone.user}")
    answered_before = services.count(services.registrar_log, f"BENCH answered {phone.user}")
    ready_before = services.count(services.operator_log, "balance of demo")
    figures = {}
    start = time.monotonic()
    process = phone.start()
    try:
        while time.monotonic() - start < 30 and process.poll() is None:
            now = time.monotonic() - start
            if "registered" not in figures and \
                    services.count(services.registrar_log, f"BENCH registered {phone.user}") > registered_before:
                figures["registered"] = now
            if phone.name == "ringlark" and "ready" not in figures and \
                    services.count(services.operator_log, "balance of demo") > ready_before:
                figures["ready"] = now
            if phone.window and "shown" not in figures and find_window(services.display, phone.window):
                figures["shown"] = now
            if "registered" in figures and (not phone.window or "shown" in figures) and \
                    (phone.name != "ringlark" or "ready" in figures):
                break
            time.sleep(0.01)
        time.sleep(2)  # settle: records fetched, balance shown
        figures.update(rollup(process.pid))
        figures["libraries"] = libraries(process.pid)
        cpu, switches = cpu_seconds(process.pid), context_switches(process.pid)
        time.sleep(idle_seconds)
        figures["cpu"] = 100 * (cpu_seconds(process.pid) - cpu) / idle_seconds
        figures["wakeups"] = (context_switches(process.pid) - switches) / idle_seconds
        figures["mappings"] = memory_by_mapping(process.pid)
        phone.dial(process)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if services.count(services.registrar_log, f"BENCH answered {phone.user}") > answered_before:
                time.sleep(2)  # media up
                call = rollup(process.pid)
                figures["call_rss"], figures["call_pss"] = call["Rss"], call["Pss"]
                break
            time.sleep(0.05)
    finally:
        phone.stop(process)
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=6)
    parser.add_argument("--idle", type=float, default=60)
    parser.add_argument("--only", default="", help="comma-separated program names")
    parser.add_argument("--keep", action="store_true", help="keep the logs and homes in a folder of /tmp")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    kinds = [Ringlark, Linphonec, Baresip, Twinkle]
    if args.only:
        kinds = [kind for kind in kinds if kind.name in args.only.split(",")]
    results = {}
    with tempfile.TemporaryDirectory(prefix="ringlark-bench-") as scratch:
        folder = tempfile.mkdtemp(prefix="ringlark-bench-kept-") if args.keep else scratch
        services = Services(build, folder)
        try:
            for kind in kinds:
                runs = []
                for number in range(args.runs):
                    phone = kind(build, services, f"{folder}/{kind.name}-{number}")
                    if not phone.available():
                        print(f"{kind.name}: not installed, left out")
                        break
                    runs.append(one_run(phone, services, args.idle))
                if runs:
                    results[kind.name] = runs
        finally:
            services.stop()

    def spread(runs, key, fmt):
        values = sorted(run[key] for run in runs if run.get(key) is not None)
        if not values:
            return "-"
        return "/".join(fmt.format(v) for v in (values[0], statistics.median(values), values[-1]))

    rows = [("start -> registered (s)", "registered", "{:.2f}"), ("start -> window shown (s)", "shown", "{:.2f}"),
            ("start -> Ready (s)", "ready", "{:.2f}"), ("RSS registered idle (MB)", "Rss", "{:.1f}"),
            ("PSS registered idle (MB)", "Pss", "{:.1f}"), ("RSS in a call (MB)", "call_rss", "{:.1f}"),
            ("PSS in a call (MB)", "call_pss", "{:.1f}"), ("shared libraries", "libraries", "{:.0f}"),
            ("idle CPU (%)", "cpu", "{:.2f}"), ("idle wake-ups (/s)", "wakeups", "{:.1f}")]
    print(f"\n{args.runs} runs each (min/median/max), idle over {args.idle:g} s, one program at a time")
    names = list(results)
    print(f"{'':27}" + "".join(f"{name:>20}" for name in names))
    for title, key, fmt in rows:
        print(f"{title:27}" + "".join(f"{spread(results[name], key, fmt):>20}" for name in names))
    if "ringlark" in results:
        last = results["ringlark"][-1]
        print(f"\nringlark's RSS, last run: {last['Private_Clean']:.1f} MB clean pages of libraries touched by it "
              f"alone, {last['Anonymous']:.1f} MB anonymous (heap, stacks, relocated data)")
        print("largest mappings (RSS MB):")
        for name, size in last["mappings"][:15]:
            print(f"  {size:7.1f}  {name}")


if __name__ == "__main__":
    main()
