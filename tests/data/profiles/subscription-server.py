#!/usr/bin/env python3
# A subscription provider for the tests: HTTPS on 127.0.0.1 with a certificate
# the test made, answering GET /<route>[?...] from files under <root>/routes:
#   <route>.body      the answer (404 when missing)
#   <route>.userinfo  the "subscription-userinfo" header
#   <route>.redirect  a 302 to the URL it holds
#   <route>.nolength  no Content-Length: the body ends with the connection
# Every accepted connection and request is appended to <root>/events.log as one
# JSON line. Prints its port on the first line of standard output.
#   subscription-server.py <root> <cert.pem> <key.pem>
import http.server
import json
import os
import ssl
import sys
import threading

root, cert, key = sys.argv[1:4]
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
lock = threading.Lock()


def record(**event):
    with lock, open(os.path.join(root, "events.log"), "a") as log:
        log.write(json.dumps(event) + "\n")


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        record(event="get", path=self.path, ua=self.headers.get("User-Agent", ""))
        base = os.path.join(root, "routes", self.path.split("?")[0].strip("/").replace("/", "_"))
        try:
            self.answer(base)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True

    def answer(self, base):
        if os.path.exists(base + ".redirect"):
            self.send_response(302)
            self.send_header("Location", read(base + ".redirect").decode().strip())
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if not os.path.exists(base + ".body"):
            self.send_error(404)
            return
        body = read(base + ".body")
        self.send_response(200)
        if os.path.exists(base + ".userinfo"):
            self.send_header("subscription-userinfo", read(base + ".userinfo").decode().strip())
        if os.path.exists(base + ".nolength"):
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def get_request(self):
        sock, address = self.socket.accept()
        record(event="connect")
        try:
            return context.wrap_socket(sock, server_side=True), address
        except (ssl.SSLError, OSError) as error:
            record(event="tls-failed")
            sock.close()
            raise OSError(str(error))


server = Server(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
