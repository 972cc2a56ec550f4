"""A TCP proxy on 127.0.0.1 that holds every byte back for half a round
trip in each direction, in order, as a network between this machine and
a NAS would: the share benches reach their servers through it. The round
trip can be changed while connections stay up. It also counts turns: how
often the client sent again after the server had answered, which for a
client that waits for each answer is the round trips it waited for.
"""
import asyncio
import socket
import threading


class DelayProxy:
    def __init__(self, target_port):
        self.target_port = target_port
        self.rtt_ms = 0.0
        self.turns = 0
        self._last_from_server = {}
        self._loop = asyncio.new_event_loop()
        self._ready = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()
        self._ready.wait()

    def _run(self):
        asyncio.set_event_loop(self._loop)
        self._server = self._loop.run_until_complete(asyncio.start_server(self._serve, "127.0.0.1", 0))
        self.port = self._server.sockets[0].getsockname()[1]
        self._ready.set()
        self._loop.run_forever()

    def close(self):
        async def stop():
            self._server.close()
            tasks = [task for task in asyncio.all_tasks() if task is not asyncio.current_task()]
            for task in tasks:
                task.cancel()
            await asyncio.gather(*tasks, return_exceptions=True)

        asyncio.run_coroutine_threadsafe(stop(), self._loop).result(timeout=10)
        self._loop.call_soon_threadsafe(self._loop.stop)
        self._thread.join(timeout=10)

    async def _serve(self, client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection("127.0.0.1", self.target_port)
        except OSError:
            client_writer.close()
            return
        for writer in (client_writer, server_writer):
            writer.get_extra_info("socket").setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        key = id(client_writer)
        self._last_from_server[key] = True
        try:
            await asyncio.gather(self._pipe(client_reader, server_writer, key, False),
                                 self._pipe(server_reader, client_writer, key, True))
        except asyncio.CancelledError:
            pass  # the proxy is closing
        self._last_from_server.pop(key, None)

    async def _pipe(self, reader, writer, key, from_server):
        """Copies one direction, each chunk sent half a round trip after it
        came in, by a sender of its own so that reading never waits."""
        queue = asyncio.Queue()
        loop = asyncio.get_running_loop()

        async def send():
            while True:
                due, data = await queue.get()
                if data is None:
                    break
                wait = due - loop.time()
                if wait > 0:
                    await asyncio.sleep(wait)
                writer.write(data)
                await writer.drain()

        sender = asyncio.ensure_future(send())
        try:
            while True:
                data = await reader.read(256 * 1024)
                if not data:
                    break
                if not from_server and self._last_from_server.get(key):
                    self.turns += 1
                self._last_from_server[key] = from_server
                queue.put_nowait((loop.time() + self.rtt_ms / 2000.0, data))
        except OSError:
            pass
        queue.put_nowait((0, None))
        try:
            await sender
            writer.close()
        except OSError:
            pass
