#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the benchmark documents: w1 (a typical configuration), w2 (a large document whose bulk
sits under keys that select nothing), w3 (one string list with millions of elements), and r and p
(ten million empty records in replace_in_metadata and in print_to_file).

usage: gen_workloads.py OUT_DIR [--scale N]   (N multiplies the size of all but w1; default 1)
"""
import json
import os
import random
import sys

W1 = {
    "general": {"ignore_errors": True, "abort_on_error": True, "no_update": True,
                "config_locations": ["~/.config/yt-dlp/base.conf", "~/.config/yt-dlp/music.conf"],
                "wait_for_video": "60-600", "mark_watched": True, "compat_options": "no-live-chat"},
    "network": {"proxy": "socks5://127.0.0.1:1080", "socket_timeout": 12.5, "force_ipv_4": True},
    "video_selection": {"playlist_items": "1:20", "min_filesize": "10M", "max_downloads": 50,
                        "dateafter": "20240101", "match_filters": ["!is_live", "duration < 3600"]},
    "download": {"concurrent_fragments": 4, "limit_rate": "4M", "retries": "10",
                 "download_archive": "archive.txt"},
    "filesystem": {"output": "%(uploader)s/%(title)s [%(id)s].%(ext)s", "restrict_filenames": True,
                   "no_overwrites": True, "write_info_json": True},
    "verbosity_simulation": {"no_warnings": True, "newline": True, "progress_delta": 2,
                             "print_to_file": [{"template": "%(title)s", "file": "titles.txt"}]},
    "workarounds": {"sleep_interval": 5, "max_sleep_interval": 30, "sleep_subtitles": 2,
                    "add_headers": ["Accept-Language: en", "DNT: 1"]},
    "video_format": {"format": "bv*[height<=1080]+ba/b", "merge_output_format": "mkv"},
    "subtitle": {"write_subs": True, "sub_langs": "en.*,de"},
    "post_processing": {"embed_metadata": True, "embed_thumbnail": True, "embed_chapters": True,
                        "concat_playlist": "never", "fixup": "detect_or_warn",
                        "replace_in_metadata": [{"fields": "title", "regex": "_", "replace": " "}]},
    "sponsor_block": {"sponsorblock_remove": "sponsor,selfpromo"},
}

REAL_OPTIONS = {"general": {"no_update": True, "ignore_errors": True},
                "network": {"socket_timeout": 30}, "download": {"concurrent_fragments": 8}}


def junk_item(rng, i):
    return {"id": i, "name": "item-%d-%s" % (i, "x" * rng.randrange(4, 24)),
            "score": rng.random() * 1000, "ok": rng.random() < 0.5, "none": None,
            "tags": ["alpha", "beta", "gamma\\n\"quoted\""][: rng.randrange(0, 4)],
            "nested": {"depth": [[i, i + 1], {"k": "v", "e": -1.5e-7}]}}


def write_w2(path, target_bytes, rng):
    with open(path, "w", encoding="utf-8") as out:
        out.write('{"general": %s, "unknown_bulk": [' % json.dumps(REAL_OPTIONS["general"]))
        written, i = 0, 0
        while written < target_bytes:
            text = json.dumps(junk_item(rng, i))
            if i:
                out.write(",\n")
            out.write(text)
            written += len(text) + 2
            i += 1
        out.write('], "network": %s, "download": %s, "more_unknown": {"a": [1, 2, 3]}}\n'
                  % (json.dumps(REAL_OPTIONS["network"]), json.dumps(REAL_OPTIONS["download"])))


def write_w3(path, elements, rng):
    with open(path, "w", encoding="utf-8") as out:
        out.write('{"general": {"config_locations": [')
        for i in range(elements):
            if i:
                out.write(",")
            out.write('"/home/user/.config/yt-dlp/conf.d/%08d-%s.conf"' % (i, "abcdef"[: 1 + i % 6]))
        out.write("]}}\n")


def write_records(path, group, member, elements):
    with open(path, "w", encoding="utf-8") as out:
        out.write('{"%s":{"%s":[' % (group, member))
        chunk = ",".join(["{}"] * 100_000)
        for i in range(elements // 100_000):
            out.write("," + chunk if i else chunk)
        out.write("]}}\n")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out_dir = sys.argv[1]
    scale = int(sys.argv[sys.argv.index("--scale") + 1]) if "--scale" in sys.argv else 1
    os.makedirs(out_dir, exist_ok=True)
    rng = random.Random(20261220)
    with open(os.path.join(out_dir, "w1.json"), "w", encoding="utf-8") as out:
        json.dump(W1, out, indent=2)
    write_w2(os.path.join(out_dir, "w2.json"), 100_000_000 * scale, rng)
    write_w3(os.path.join(out_dir, "w3.json"), 2_000_000 * scale, rng)
    write_records(os.path.join(out_dir, "r.json"), "post_processing", "replace_in_metadata", 10_000_000 * scale)
    write_records(os.path.join(out_dir, "p.json"), "verbosity_simulation", "print_to_file", 10_000_000 * scale)


if __name__ == "__main__":
    main()
