#!/usr/bin/env python3
"""The update server of the tests: a folder served over https (or plain http)
on 127.0.0.1 by Python's http.server, with a certificate authority made for
the test run by openssl and trusted by nothing else.

As a program (the server itself):

    release_server.py --root DIR [--cert CERT --key KEY] [--control FILE]

prints "port N" once it listens, then one line per request: "GET /path CODE".
The control file (JSON, read at every request) changes how paths are
answered:

    {"break": {"/path": 1000},       # send the length, then only 1000 bytes, then close
     "redirect": {"/path": "url"},  # 302 to the address
     "endless_redirect": {"/path": "url"},  # 302 to the address, with a body that never ends
     "stall": {"/path": 5.0},       # wait so many seconds before answering
     "trickle": {"/path": 0.2},     # send 8 KiB, then wait so many seconds, and so on
     "unsized": {"/path": true}}    # no Content-Length: the answer ends as the connection closes

As a module: make_test_ca(folder) and ReleaseServer (starts the program,
reads its port and its request lines, ends it by its id).
"""
import argparse
import http.server
import json
import os
import socketserver
import ssl
import subprocess
import sys
import threading
import time
import uuid


def _der_item(data, at):
    """(tag, start of the content, length) of the DER item at `at`."""
    tag, length, at = data[at], data[at + 1], at + 2
    if length & 0x80:
        count = length & 0x7F
        length, at = int.from_bytes(data[at:at + count], "big"), at + count
    return tag, at, length


def signature_integers_full_length(pem):
    """Whether the ECDSA P-256 signature of a certificate has r and s of 32
    bytes each, without leading zero bytes. Wine 8's crypt32 rejects an ECDSA
    signature whose r or s is shorter (one in 128; its chain says "signature
    not valid", WinINet says the authority is unknown), which failed the
    update cases every few runs; the test authorities avoid such certificates."""
    der = subprocess.run(["openssl", "x509", "-in", pem, "-outform", "DER"], check=True,
                         capture_output=True).stdout
    _, at, _ = _der_item(der, 0)                 # Certificate
    for _ in range(2):                           # tbsCertificate, signatureAlgorithm
        _, start, length = _der_item(der, at)
        at = start + length
    _, start, length = _der_item(der, at)        # BIT STRING: 0 unused bits, Ecdsa-Sig-Value
    value = der[start + 1:start + length]
    _, at, _ = _der_item(value, 0)
    sizes = []
    for _ in range(2):                           # r, s
        _, start, length = _der_item(value, at)
        sizes.append(len(value[start:start + length].lstrip(b"\0")))
        at = start + length
    return sizes == [32, 32]


def make_test_ca(folder):
    """A certificate authority and a server certificate for "localhost" and
    127.0.0.1, valid for two days. Returns (ca.pem, server.pem, server.key)."""
    while True:
        ca, cert, key = _make_test_ca_once(folder)
        if signature_integers_full_length(ca) and signature_integers_full_length(cert):
            return ca, cert, key


def _make_test_ca_once(folder):
    os.makedirs(folder, exist_ok=True)
    ca_key, ca = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, csr, cert = (os.path.join(folder, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(folder, "server.ext")
    quiet = dict(check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # A name of its own: the authorities of earlier cases stay in the Wine
    # prefix's root store, and a chain built through a namesake fails.
    name = f"/CN=Pulsator test CA {uuid.uuid4().hex[:12]}"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", ca_key, "-out", ca, "-days", "2", "-subj", name,
                    "-addext", "basicConstraints=critical,CA:TRUE",
                    "-addext", "keyUsage=critical,keyCertSign,cRLSign"], **quiet)
    subprocess.run(["openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-keyout", key, "-out", csr, "-subj", "/CN=localhost"], **quiet)
    with open(ext, "w") as f:
        f.write("subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n")
    subprocess.run(["openssl", "x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
                    "-out", cert, "-days", "2", "-extfile", ext], **quiet)
    return ca, cert, key


class ReleaseServer:
    """The server as a child process of the test."""

    def __init__(self, root, cert=None, key=None, control=None):
        self.control = control or os.path.abspath(root).rstrip("/") + ".control.json"
        self.set_control({})
        args = [sys.executable, os.path.abspath(__file__), "--root", root, "--control", self.control]
        if cert:
            args += ["--cert", cert, "--key", key]
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.lines = []
        self._lock = threading.Lock()
        first = self.proc.stdout.readline().decode().split()
        if len(first) != 2 or first[0] != "port":
            self.stop()
            raise RuntimeError("the test server did not start")
        self.port = int(first[1])
        self.scheme = "https" if cert else "http"
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            with self._lock:
                self.lines.append(raw.decode().strip())

    def base(self, host="localhost"):
        return f"{self.scheme}://{host}:{self.port}"

    def requests(self):
        with self._lock:
            return list(self.lines)

    def set_control(self, control):
        with open(self.control + ".tmp", "w") as f:
            json.dump(control, f)
        os.replace(self.control + ".tmp", self.control)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(timeout=5)


class Handler(http.server.SimpleHTTPRequestHandler):
    control_file = None

    def log_message(self, *args):
        pass

    def control(self):
        try:
            with open(self.control_file) as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    def report(self, code):
        print(f"{self.command} {self.path} {code}", flush=True)

    def endless_redirect(self, location):
        # HTTP/1.1 and a connection kept open: a client that follows the
        # redirect reads the body to the end before it goes on.
        self.protocol_version = "HTTP/1.1"
        self.report(302)
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        chunk = b"x" * 65536
        framed = b"%x\r\n" % len(chunk) + chunk + b"\r\n"
        try:
            while True:
                self.wfile.write(framed)
        except OSError:  # the client went away
            print(f"{self.command} {self.path} client-closed", flush=True)
        self.close_connection = True

    def do_GET(self):
        control = self.control()
        path = self.path.split("?", 1)[0]
        if path in control.get("stall", {}):
            time.sleep(float(control["stall"][path]))
        if path in control.get("endless_redirect", {}):
            return self.endless_redirect(control["endless_redirect"][path])
        if path in control.get("redirect", {}):
            self.report(302)
            self.send_response(302)
            self.send_header("Location", control["redirect"][path])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        local = self.translate_path(path)
        if not os.path.isfile(local):
            self.report(404)
            self.send_error(404)
            return
        with open(local, "rb") as f:
            data = f.read()
        cut = control.get("break", {}).get(path)
        pause = control.get("trickle", {}).get(path)
        self.report(200 if cut is None else f"200-broken-after-{cut}")
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        unsized = path in control.get("unsized", {})
        if unsized:
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        body = data if cut is None else data[:cut]
        try:
            if pause is None:
                self.wfile.write(body)
            else:
                for start in range(0, len(body), 8192):
                    self.wfile.write(body[start:start + 8192])
                    self.wfile.flush()
                    time.sleep(float(pause))
            self.wfile.flush()
        except OSError:  # the client went away (a cancelled download)
            print(f"{self.command} {self.path} client-closed", flush=True)
            self.close_connection = True
            return
        if cut is not None:
            self.close_connection = True
            self.connection.shutdown(2)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--control", required=True)
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    Handler.control_file = os.path.abspath(args.control)
    handler = lambda *a, **k: Handler(*a, directory=root, **k)  # noqa: E731
    server = Server(("127.0.0.1", 0), handler)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(f"port {server.server_address[1]}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
