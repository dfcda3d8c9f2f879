#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A TCP relay that adds a round trip to every connection, as a distant
server's path does, whatever the connection carries (TLS, HTTP/2).

    DelayRelay.py LISTEN_PORT TARGET_PORT ROUND_TRIP_MS

Listens on 127.0.0.1:LISTEN_PORT and relays each connection to
127.0.0.1:TARGET_PORT. Every chunk read in either direction is written on
half the round trip later, in order: latency alone, no bound on the rate.
Ends on SIGTERM.
"""
import asyncio
import signal
import socket
import sys

listen_port, target_port, round_trip_ms = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
one_way = round_trip_ms / 2000.0


async def pump(reader, writer):
    """Copies reader to writer, each chunk one way's delay after it came."""
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def deliver():
        while True:
            due, data = await queue.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            if data is None:
                break
            writer.write(data)
            await writer.drain()
        if writer.can_write_eof():
            writer.write_eof()

    sender = asyncio.create_task(deliver())
    try:
        while True:
            data = await reader.read(256 * 1024)
            queue.put_nowait((loop.time() + one_way, data or None))
            if not data:
                break
        await sender
    except (ConnectionError, OSError):
        sender.cancel()
        writer.close()


async def relay(client_reader, client_writer):
    try:
        await carry(client_reader, client_writer)
    except asyncio.CancelledError:
        pass  # the relay is ending


async def carry(client_reader, client_writer):
    try:
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target_port)
    except OSError:
        client_writer.close()
        return
    for w in (client_writer, server_writer):
        sock = w.get_extra_info("socket")
        if sock is not None:
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    await asyncio.gather(pump(client_reader, server_writer), pump(server_reader, client_writer),
                         return_exceptions=True)
    for w in (client_writer, server_writer):
        w.close()


async def main():
    server = await asyncio.start_server(relay, "127.0.0.1", listen_port, backlog=256)
    stop = asyncio.Event()
    asyncio.get_running_loop().add_signal_handler(signal.SIGTERM, stop.set)
    async with server:
        await stop.wait()


asyncio.run(main())
