#!/usr/bin/python3
"""Servers on the loopback that receive what Velmon's actions send.

servers.py DIR starts an HTTP and an HTTPS server (its CA and certificate made
here by openssl, the CA in DIR/ca.pem) and three SMTP servers: one offering
STARTTLS and a login (user "velmon", password "s3cret-pass"), one of implicit
TLS, and one without TLS that would take a login in the clear. It prints one
line of NAME=VALUE words (the ports and the CA file), then serves until its
standard input closes or it is ended.

Every request is kept whole in a file of its own, numbered in the order it
came: DIR/http/NNNN.txt ("SERVER METHOD PATH", the headers, a blank line, the
body) and DIR/mail/NNNN.txt ("SERVER", "FROM <a>", "TO <b>" lines, "TLS yes|no",
"LOGIN user|-", a blank line, the message).

The path of an HTTP request says how it is answered:
  /fail/N/...   503 for the first N requests of that path, then 200
  /refuse/...   401
  /hang/...     no answer for 30 s
  /big/...      200 with 10 MB of body
  anything else 200 "ok"
A recipient whose address starts with "refuse" is refused with 550.
"""
import asyncio
import warnings
import http.server
import logging
import os
import ssl
import subprocess
import sys
import threading

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

warnings.simplefilter("ignore")
logging.getLogger("mail.log").setLevel(logging.ERROR)
out = sys.argv[1]
os.makedirs(os.path.join(out, "http"), exist_ok=True)
os.makedirs(os.path.join(out, "mail"), exist_ok=True)
lock = threading.Lock()
counts = {"http": 0, "mail": 0}
fails = {}


def keep(kind, text):
    with lock:
        counts[kind] += 1
        name = os.path.join(out, kind, "%04d.txt" % counts[kind])
    with open(name + ".part", "wb") as f:
        f.write(text)
    os.rename(name + ".part", name)


def make_certificates():
    def run(*args):
        subprocess.run(["openssl", *args], check=True, capture_output=True, cwd=out)
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
        "-days", "2", "-subj", "/CN=Velmon test CA")
    run("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
        "-subj", "/CN=localhost")
    with open(os.path.join(out, "san.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "server.pem", "-days", "2", "-extfile", "san.ext")


def tls_context():
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(os.path.join(out, "server.pem"), os.path.join(out, "server.key"))
    return ctx


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_name_ = "http"

    def log_message(self, *args):
        pass

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        head = "%s %s %s\n" % (self.server.name, self.command, self.path)
        head += "".join("%s: %s\n" % (k, v) for k, v in self.headers.items())
        keep("http", head.encode() + b"\n" + body)
        parts = self.path.strip("/").split("/")
        status, text = 200, b"ok"
        if parts[0] == "fail" and len(parts) > 1:
            with lock:
                fails[self.path] = fails.get(self.path, 0) + 1
                if fails[self.path] <= int(parts[1]):
                    status, text = 503, b"busy"
        elif parts[0] == "refuse":
            status, text = 401, b"who are you"
        elif parts[0] == "hang":
            threading.Event().wait(30)
        elif parts[0] == "big":
            size = 10 * 1024 * 1024
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.end_headers()
            chunk = b"x" * 65536
            try:
                for _ in range(size // len(chunk)):
                    self.wfile.write(chunk)
            except OSError:
                pass
            return
        self.send_response(status)
        self.send_header("Content-Length", str(len(text)))
        self.end_headers()
        self.wfile.write(text)

    do_GET = answer
    do_POST = answer


def http_server(name, context=None):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.name = name
    if context:
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


class Mailbox:
    def __init__(self, name):
        self.name = name

    async def handle_RCPT(self, server, session, envelope, address, options):
        if address.lower().startswith("refuse"):
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        data = session.auth_data
        login = data.login.decode() if session.authenticated and isinstance(data, LoginPassword) else "-"
        tls = session.ssl is not None or server.transport.get_extra_info("ssl_object") is not None
        head = "%s\nFROM %s\n" % (self.name, envelope.mail_from)
        head += "".join("TO %s\n" % a for a in envelope.rcpt_tos)
        head += "TLS %s\nLOGIN %s\n\n" % ("yes" if tls else "no", login)
        keep("mail", head.encode() + envelope.original_content)
        return "250 2.0.0 Ok: queued as VELMON%d" % counts["mail"]


def login(server, session, envelope, mechanism, data):
    ok = isinstance(data, LoginPassword) and data.login == b"velmon" and data.password == b"s3cret-pass"
    return AuthResult(success=ok, auth_data=data)


async def smtp_servers():
    loop = asyncio.get_running_loop()
    context = tls_context()

    def factory(name, **kw):
        return lambda: SMTP(Mailbox(name), hostname="mail.test", authenticator=login, **kw)

    starttls = await loop.create_server(factory("smtp", tls_context=context, auth_require_tls=True),
                                        "127.0.0.1", 0)
    implicit = await loop.create_server(factory("smtps", auth_require_tls=False), "127.0.0.1", 0,
                                        ssl=context)
    plain = await loop.create_server(factory("plain", auth_require_tls=False), "127.0.0.1", 0)
    return [s.sockets[0].getsockname()[1] for s in (starttls, implicit, plain)]


def main():
    make_certificates()
    ports = {"http": http_server("http"), "https": http_server("https", tls_context())}
    loop = asyncio.new_event_loop()
    smtp, smtps, plain = loop.run_until_complete(smtp_servers())
    threading.Thread(target=loop.run_forever, daemon=True).start()
    print("http=%d https=%d smtp=%d smtps=%d plain=%d ca=%s" % (
        ports["http"], ports["https"], smtp, smtps, plain, os.path.join(out, "ca.pem")), flush=True)
    sys.stdin.read()


main()
