#!/usr/bin/env python3
# A loopback HTTPS server for the update-check tests: serves the files of one
# folder, appends "<path> <User-Agent>" per request to a log file, and prints
# its port once it listens. Ends when its standard input closes. A file
# "<name>.endless" makes /<name> a body that never ends: without a length, or
# with the length the file holds, until the client goes.
import http.server
import os
import ssl
import sys
import threading

root, cert, key, log_path = sys.argv[1:5]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(log_path, "a") as log:
            log.write("%s %s\n" % (self.path, self.headers.get("User-Agent", "")))
        name = os.path.join(root, self.path.lstrip("/"))
        if ".." not in self.path and os.path.isfile(name + ".endless"):
            self.endless(name + ".endless")
            return
        if ".." in self.path or not os.path.isfile(name):
            self.send_error(404)
            return
        with open(name, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def endless(self, marker):
        with open(marker) as f:
            stated = f.read().strip()
        self.send_response(200)
        if stated:
            self.send_header("Content-Length", stated)
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        chunk = b" " * 65536
        try:
            while True:
                self.wfile.write(chunk)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            self.close_connection = True

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
print(server.server_address[1], flush=True)
sys.stdin.read()
server.shutdown()
