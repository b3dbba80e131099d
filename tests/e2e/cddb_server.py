"""A CDDB server on loopback for the end-to-end tests: HTTP POST of protocol-level-5 "cddb query"
and "cddb read" commands, answered from the entries it is given, in ISO-8859-1."""

import http.server
import threading
import urllib.parse


class CddbServer:
    def __init__(self):
        self.entries = {}  # disc id (8 lower-case hex digits) -> (category, entry text)
        self.commands = []  # every command received, as a dict of its form fields
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                # The fields are plus-separated words, not URL-encoded text.
                fields = dict(part.split("=", 1) for part in
                              body.decode("latin-1").strip().split("&") if "=" in part)
                fields["path"] = self.path
                server.commands.append(fields)
                reply = server.answer(fields.get("cmd", "").split("+"))
                self.send_response(200)
                self.send_header("Content-Type", "text/plain; charset=ISO-8859-1")
                self.end_headers()
                self.wfile.write(reply.encode("latin-1"))

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def add(self, disc_id, category, artist, album, titles, year="", genre=""):
        lines = ["# xmcd", "#", f"DISCID={disc_id:08x}", f"DTITLE={artist} / {album}",
                 f"DYEAR={year}", f"DGENRE={genre}"]
        lines += [f"TTITLE{i}={title}" for i, title in enumerate(titles)]
        lines += ["EXTD=", *[f"EXTT{i}=" for i in range(len(titles))], "PLAYORDER="]
        self.entries[f"{disc_id:08x}"] = (category, f"{artist} / {album}",
                                          "".join(line + "\r\n" for line in lines))

    def answer(self, words):
        if words[:2] == ["cddb", "query"] and len(words) > 2:
            known = self.entries.get(words[2])
            if known is None:
                return "202 No match found\r\n"
            return f"200 {known[0]} {words[2]} {known[1]}\r\n"
        if words[:2] == ["cddb", "read"] and len(words) > 3:
            known = self.entries.get(words[3])
            if known is None or known[0] != words[2]:
                return "401 Specified CDDB entry not found.\r\n"
            return f"210 {words[2]} {words[3]} CD database entry follows\r\n{known[2]}.\r\n"
        return "500 Unrecognized command.\r\n"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()
