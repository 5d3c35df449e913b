#!/usr/bin/env python3
# A tiny DNS responder for the leak tests: answers every A question with one
# fixed address, anything else with an empty answer, and prints
# "query <name>" for every datagram that reaches it ("query -" for one that is
# no question), so the test sees what arrived.
import socket
import sys

listen, answer = sys.argv[1], socket.inet_aton(sys.argv[2])
sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.bind((listen, 53))
print("ready", flush=True)
while True:
    data, peer = sock.recvfrom(4096)
    labels, end = [], 12
    while end < len(data) and data[end] != 0:
        labels.append(data[end + 1:end + 1 + data[end]].decode("ascii", "replace"))
        end += data[end] + 1
    if len(data) < 12 or end + 5 > len(data):
        print("query -", flush=True)
        continue
    print("query " + ".".join(labels), flush=True)
    qtype = int.from_bytes(data[end + 1:end + 3], "big")
    question = data[12:end + 5]
    records = b""
    if qtype == 1:
        records = b"\xc0\x0c\x00\x01\x00\x01\x00\x00\x00\x3c\x00\x04" + answer
    header = data[:2] + b"\x81\x80\x00\x01" + (1 if records else 0).to_bytes(2, "big") + b"\x00\x00\x00\x00"
    sock.sendto(header + question + records, peer)
