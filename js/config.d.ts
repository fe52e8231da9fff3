// SPDX-License-Identifier: MIT
// Generated from the member table (include/dravik/options.def) by tools/generate.cpp; do not edit.
// Regenerate: cmake --build <build dir> --target dravik_update_generated

/* eslint-disable */

/** One element of `verbosity_simulation.print_to_file`: the arguments of `--print-to-file` in this order; a missing or null field is an empty text. */
export interface FlagPrintToFile {
  template?: string | null;
  file?: string | null;
}

/** One element of `post_processing.replace_in_metadata`: the arguments of `--replace-in-metadata` in this order; a missing or null field is an empty text. */
export interface FlagReplaceInMetadata {
  fields?: string | null;
  regex?: string | null;
  replace?: string | null;
}

/** The values validation accepts for `post_processing.concat_playlist`. */
export type ConcatPlaylistOption = "never" | "always" | "multi_video";

/** The values validation accepts for `post_processing.fixup`. */
export type FixupOption = "never" | "ignore" | "warn" | "detect_or_warn" | "force";

/** The `general` option group, 24 members. */
export interface FlagsGeneral {
  /** `--no-update`; yt-dlp option `update_self`. */
  no_update?: boolean | null;
  /** `--ignore-errors`; yt-dlp option `ignoreerrors`, which `no_abort_on_error` and `abort_on_error` also set. */
  ignore_errors?: boolean | null;
  /** `--no-abort-on-error`; yt-dlp option `ignoreerrors`, which `ignore_errors` and `abort_on_error` also set. */
  no_abort_on_error?: boolean | null;
  /** `--abort-on-error`; yt-dlp option `ignoreerrors`, which `ignore_errors` and `no_abort_on_error` also set. */
  abort_on_error?: boolean | null;
  /** `--use-extractors`; yt-dlp option `allowed_extractors`. */
  use_extractors?: string | null;
  /** `--force-generic-extractor`; yt-dlp option `force_generic_extractor`. */
  force_generic_extractor?: boolean | null;
  /** `--default-search`; yt-dlp option `default_search`. */
  default_search?: string | null;
  /** `--ignore-config`; yt-dlp option `ignoreconfig`. */
  ignore_config?: boolean | null;
  /** `--no-config-locations`; yt-dlp option `config_locations`, which `config_locations` also sets. */
  no_config_locations?: boolean | null;
  /** `--config-locations`; yt-dlp option `config_locations`, which `no_config_locations` also sets. Repeatable. */
  config_locations?: (string | null)[] | null;
  /** `--plugin-dirs`; yt-dlp option `plugin_dirs`, which `no_plugin_dirs` also sets. Repeatable. */
  plugin_dirs?: (string | null)[] | null;
  /** `--no-plugin-dirs`; yt-dlp option `plugin_dirs`, which `plugin_dirs` also sets. */
  no_plugin_dirs?: boolean | null;
  /** `--flat-playlist`; yt-dlp option `extract_flat`, which `no_flat_playlist` also sets. */
  flat_playlist?: boolean | null;
  /** `--no-flat-playlist`; yt-dlp option `extract_flat`, which `flat_playlist` also sets. */
  no_flat_playlist?: boolean | null;
  /** `--live-from-start`; yt-dlp option `live_from_start`, which `no_live_from_start` also sets. */
  live_from_start?: boolean | null;
  /** `--no-live-from-start`; yt-dlp option `live_from_start`, which `live_from_start` also sets. */
  no_live_from_start?: boolean | null;
  /** `--wait-for-video`; yt-dlp option `wait_for_video`, which `no_wait_for_video` also sets. */
  wait_for_video?: string | null;
  /** `--no-wait-for-video`; yt-dlp option `wait_for_video`, which `wait_for_video` also sets. */
  no_wait_for_video?: boolean | null;
  /** `--mark-watched`; yt-dlp option `mark_watched`, which `no_mark_watched` also sets. */
  mark_watched?: boolean | null;
  /** `--no-mark-watched`; yt-dlp option `mark_watched`, which `mark_watched` also sets. */
  no_mark_watched?: boolean | null;
  /** `--no-colors`; yt-dlp option `color`, which `color` also sets. */
  no_colors?: boolean | null;
  /** `--color`; yt-dlp option `color`, which `no_colors` also sets. Repeatable. */
  color?: (string | null)[] | null;
  /** `--compat-options`; yt-dlp option `compat_opts`. */
  compat_options?: string | null;
  /** `--preset-alias`; yt-dlp option `preset-alias`. Repeatable. */
  preset_alias?: (string | null)[] | null;
}

/** The `network` option group, 8 members. */
export interface FlagsNetwork {
  /** `--proxy`; yt-dlp option `proxy`. */
  proxy?: string | null;
  /** `--socket-timeout`; yt-dlp option `socket_timeout`. */
  socket_timeout?: number | null;
  /** `--source-address`; yt-dlp option `source_address`, which `force_ipv_4` and `force_ipv_6` also set. */
  source_address?: string | null;
  /** `--impersonate`; yt-dlp option `impersonate`. */
  impersonate?: string | null;
  /** `--list-impersonate-targets`; yt-dlp option `list_impersonate_targets`. */
  list_impersonate_targets?: boolean | null;
  /** `--force-ipv4`; yt-dlp option `source_address`, which `source_address` and `force_ipv_6` also set. */
  force_ipv_4?: boolean | null;
  /** `--force-ipv6`; yt-dlp option `source_address`, which `source_address` and `force_ipv_4` also set. */
  force_ipv_6?: boolean | null;
  /** `--enable-file-urls`; yt-dlp option `enable_file_urls`. */
  enable_file_urls?: boolean | null;
}

/** The `geo_restriction` option group, 6 members. */
export interface FlagsGeoRestriction {
  /** `--geo-verification-proxy`; yt-dlp option `geo_verification_proxy`. */
  geo_verification_proxy?: string | null;
  /** `--xff`; yt-dlp option `geo_bypass`, which `geo_bypass`, `no_geo_bypass`, `geo_bypass_country` and `geo_bypass_ip_block` also set. */
  xff?: string | null;
  /** `--geo-bypass`; yt-dlp option `geo_bypass`, which `xff`, `no_geo_bypass`, `geo_bypass_country` and `geo_bypass_ip_block` also set. */
  geo_bypass?: boolean | null;
  /** `--no-geo-bypass`; yt-dlp option `geo_bypass`, which `xff`, `geo_bypass`, `geo_bypass_country` and `geo_bypass_ip_block` also set. */
  no_geo_bypass?: boolean | null;
  /** `--geo-bypass-country`; yt-dlp option `geo_bypass`, which `xff`, `geo_bypass`, `no_geo_bypass` and `geo_bypass_ip_block` also set. */
  geo_bypass_country?: string | null;
  /** `--geo-bypass-ip-block`; yt-dlp option `geo_bypass`, which `xff`, `geo_bypass`, `no_geo_bypass` and `geo_bypass_country` also set. */
  geo_bypass_ip_block?: string | null;
}

/** The `video_selection` option group, 28 members. */
export interface FlagsVideoSelection {
  /** `--playlist-start`, an integer; yt-dlp option `playliststart`. */
  playlist_start?: number | null;
  /** `--playlist-end`, an integer; yt-dlp option `playlistend`. */
  playlist_end?: number | null;
  /** `--playlist-items`; yt-dlp option `playlist_items`. */
  playlist_items?: string | null;
  /** `--match-title`; yt-dlp option `matchtitle`. */
  match_title?: string | null;
  /** `--reject-title`; yt-dlp option `rejecttitle`. */
  reject_title?: string | null;
  /** `--min-filesize`; yt-dlp option `min_filesize`. */
  min_filesize?: string | null;
  /** `--max-filesize`; yt-dlp option `max_filesize`. */
  max_filesize?: string | null;
  /** `--date`; yt-dlp option `date`. */
  date?: string | null;
  /** `--datebefore`; yt-dlp option `datebefore`. */
  datebefore?: string | null;
  /** `--dateafter`; yt-dlp option `dateafter`. */
  dateafter?: string | null;
  /** `--min-views`, an integer; yt-dlp option `min_views`. */
  min_views?: number | null;
  /** `--max-views`, an integer; yt-dlp option `max_views`. */
  max_views?: number | null;
  /** `--match-filters`; yt-dlp option `match_filter`, which `no_match_filters` also sets. Repeatable. */
  match_filters?: (string | null)[] | null;
  /** `--no-match-filters`; yt-dlp option `match_filter`, which `match_filters` also sets. */
  no_match_filters?: boolean | null;
  /** `--break-match-filters`; yt-dlp option `breaking_match_filter`, which `no_break_match_filters` also sets. */
  break_match_filters?: string | null;
  /** `--no-break-match-filters`; yt-dlp option `breaking_match_filter`, which `break_match_filters` also sets. */
  no_break_match_filters?: boolean | null;
  /** `--no-playlist`; yt-dlp option `noplaylist`, which `yes_playlist` also sets. */
  no_playlist?: boolean | null;
  /** `--yes-playlist`; yt-dlp option `noplaylist`, which `no_playlist` also sets. */
  yes_playlist?: boolean | null;
  /** `--age-limit`, an integer; yt-dlp option `age_limit`. */
  age_limit?: number | null;
  /** `--download-archive`; yt-dlp option `download_archive`, which `no_download_archive` also sets. */
  download_archive?: string | null;
  /** `--no-download-archive`; yt-dlp option `download_archive`, which `download_archive` also sets. */
  no_download_archive?: boolean | null;
  /** `--max-downloads`, an integer; yt-dlp option `max_downloads`. */
  max_downloads?: number | null;
  /** `--break-on-existing`; yt-dlp option `break_on_existing`, which `no_break_on_existing` also sets. */
  break_on_existing?: boolean | null;
  /** `--no-break-on-existing`; yt-dlp option `break_on_existing`, which `break_on_existing` also sets. */
  no_break_on_existing?: boolean | null;
  /** `--break-on-reject`; yt-dlp option `break_on_reject`. */
  break_on_reject?: boolean | null;
  /** `--break-per-input`; yt-dlp option `break_per_url`, which `no_break_per_input` also sets. */
  break_per_input?: boolean | null;
  /** `--no-break-per-input`; yt-dlp option `break_per_url`, which `break_per_input` also sets. */
  no_break_per_input?: boolean | null;
  /** `--skip-playlist-after-errors`, an integer; yt-dlp option `skip_playlist_after_errors`. */
  skip_playlist_after_errors?: number | null;
}

/** The `download` option group, 27 members. */
export interface FlagsDownload {
  /** `--concurrent-fragments`, an integer; yt-dlp option `concurrent_fragment_downloads`. */
  concurrent_fragments?: number | null;
  /** `--limit-rate`; yt-dlp option `ratelimit`. */
  limit_rate?: string | null;
  /** `--throttled-rate`; yt-dlp option `throttledratelimit`. */
  throttled_rate?: string | null;
  /** `--retries`; yt-dlp option `retries`. */
  retries?: string | null;
  /** `--file-access-retries`; yt-dlp option `file_access_retries`. */
  file_access_retries?: string | null;
  /** `--fragment-retries`; yt-dlp option `fragment_retries`. */
  fragment_retries?: string | null;
  /** `--retry-sleep`; yt-dlp option `retry_sleep`. Repeatable. */
  retry_sleep?: (string | null)[] | null;
  /** `--skip-unavailable-fragments`; yt-dlp option `skip_unavailable_fragments`, which `abort_on_unavailable_fragments` also sets. */
  skip_unavailable_fragments?: boolean | null;
  /** `--abort-on-unavailable-fragments`; yt-dlp option `skip_unavailable_fragments`, which `skip_unavailable_fragments` also sets. */
  abort_on_unavailable_fragments?: boolean | null;
  /** `--keep-fragments`; yt-dlp option `keep_fragments`, which `no_keep_fragments` also sets. */
  keep_fragments?: boolean | null;
  /** `--no-keep-fragments`; yt-dlp option `keep_fragments`, which `keep_fragments` also sets. */
  no_keep_fragments?: boolean | null;
  /** `--buffer-size`; yt-dlp option `buffersize`. */
  buffer_size?: string | null;
  /** `--resize-buffer`; yt-dlp option `noresizebuffer`, which `no_resize_buffer` also sets. */
  resize_buffer?: boolean | null;
  /** `--no-resize-buffer`; yt-dlp option `noresizebuffer`, which `resize_buffer` also sets. */
  no_resize_buffer?: boolean | null;
  /** `--http-chunk-size`; yt-dlp option `http_chunk_size`. */
  http_chunk_size?: string | null;
  /** `--playlist-reverse`; yt-dlp option `playlist_reverse`, which `no_playlist_reverse` also sets. */
  playlist_reverse?: boolean | null;
  /** `--no-playlist-reverse`; yt-dlp option `playlist_reverse`, which `playlist_reverse` also sets. */
  no_playlist_reverse?: boolean | null;
  /** `--playlist-random`; yt-dlp option `playlist_random`. */
  playlist_random?: boolean | null;
  /** `--lazy-playlist`; yt-dlp option `lazy_playlist`, which `no_lazy_playlist` also sets. */
  lazy_playlist?: boolean | null;
  /** `--no-lazy-playlist`; yt-dlp option `lazy_playlist`, which `lazy_playlist` also sets. */
  no_lazy_playlist?: boolean | null;
  /** `--hls-prefer-native`; yt-dlp option `hls_prefer_native`, which `hls_prefer_ffmpeg` also sets. */
  hls_prefer_native?: boolean | null;
  /** `--hls-prefer-ffmpeg`; yt-dlp option `hls_prefer_native`, which `hls_prefer_native` also sets. */
  hls_prefer_ffmpeg?: boolean | null;
  /** `--hls-use-mpegts`; yt-dlp option `hls_use_mpegts`, which `no_hls_use_mpegts` also sets. */
  hls_use_mpegts?: boolean | null;
  /** `--no-hls-use-mpegts`; yt-dlp option `hls_use_mpegts`, which `hls_use_mpegts` also sets. */
  no_hls_use_mpegts?: boolean | null;
  /** `--download-sections`; yt-dlp option `download_ranges`. Repeatable. */
  download_sections?: (string | null)[] | null;
  /** `--downloader`; yt-dlp option `external_downloader`. Repeatable. */
  downloader?: (string | null)[] | null;
  /** `--downloader-args`; yt-dlp option `external_downloader_args`. Repeatable. */
  downloader_args?: (string | null)[] | null;
}

/** The `filesystem` option group, 40 members. */
export interface FlagsFilesystem {
  /** `--batch-file`; yt-dlp option `batchfile`, which `no_batch_file` also sets. */
  batch_file?: string | null;
  /** `--no-batch-file`; yt-dlp option `batchfile`, which `batch_file` also sets. */
  no_batch_file?: boolean | null;
  /** `--id`; yt-dlp option `useid`. */
  id?: boolean | null;
  /** `--paths`; yt-dlp option `paths`. */
  paths?: string | null;
  /** `--output`; yt-dlp option `outtmpl`. */
  output?: string | null;
  /** `--output-na-placeholder`; yt-dlp option `outtmpl_na_placeholder`. */
  output_na_placeholder?: string | null;
  /** `--autonumber-size`, an integer; yt-dlp option `autonumber_size`. */
  autonumber_size?: number | null;
  /** `--autonumber-start`, an integer; yt-dlp option `autonumber_start`. */
  autonumber_start?: number | null;
  /** `--restrict-filenames`; yt-dlp option `restrictfilenames`, which `no_restrict_filenames` also sets. */
  restrict_filenames?: boolean | null;
  /** `--no-restrict-filenames`; yt-dlp option `restrictfilenames`, which `restrict_filenames` also sets. */
  no_restrict_filenames?: boolean | null;
  /** `--windows-filenames`; yt-dlp option `windowsfilenames`, which `no_windows_filenames` also sets. */
  windows_filenames?: boolean | null;
  /** `--no-windows-filenames`; yt-dlp option `windowsfilenames`, which `windows_filenames` also sets. */
  no_windows_filenames?: boolean | null;
  /** `--trim-filenames`, an integer; yt-dlp option `trim_file_name`. */
  trim_filenames?: number | null;
  /** `--no-overwrites`; yt-dlp option `overwrites`, which `force_overwrites` and `no_force_overwrites` also set. */
  no_overwrites?: boolean | null;
  /** `--force-overwrites`; yt-dlp option `overwrites`, which `no_overwrites` and `no_force_overwrites` also set. */
  force_overwrites?: boolean | null;
  /** `--no-force-overwrites`; yt-dlp option `overwrites`, which `no_overwrites` and `force_overwrites` also set. */
  no_force_overwrites?: boolean | null;
  /** `--continue`; yt-dlp option `continue_dl`, which `no_continue` also sets. */
  continue?: boolean | null;
  /** `--no-continue`; yt-dlp option `continue_dl`, which `continue` also sets. */
  no_continue?: boolean | null;
  /** `--part`; yt-dlp option `nopart`, which `no_part` also sets. */
  part?: boolean | null;
  /** `--no-part`; yt-dlp option `nopart`, which `part` also sets. */
  no_part?: boolean | null;
  /** `--mtime`; yt-dlp option `updatetime`, which `no_mtime` also sets. */
  mtime?: boolean | null;
  /** `--no-mtime`; yt-dlp option `updatetime`, which `mtime` also sets. */
  no_mtime?: boolean | null;
  /** `--write-description`; yt-dlp option `writedescription`, which `no_write_description` also sets. */
  write_description?: boolean | null;
  /** `--no-write-description`; yt-dlp option `writedescription`, which `write_description` also sets. */
  no_write_description?: boolean | null;
  /** `--write-info-json`; yt-dlp option `writeinfojson`, which `no_write_info_json` also sets. */
  write_info_json?: boolean | null;
  /** `--no-write-info-json`; yt-dlp option `writeinfojson`, which `write_info_json` also sets. */
  no_write_info_json?: boolean | null;
  /** `--write-playlist-metafiles`; yt-dlp option `allow_playlist_files`, which `no_write_playlist_metafiles` also sets. */
  write_playlist_metafiles?: boolean | null;
  /** `--no-write-playlist-metafiles`; yt-dlp option `allow_playlist_files`, which `write_playlist_metafiles` also sets. */
  no_write_playlist_metafiles?: boolean | null;
  /** `--clean-info-json`; yt-dlp option `clean_infojson`, which `no_clean_info_json` also sets. */
  clean_info_json?: boolean | null;
  /** `--no-clean-info-json`; yt-dlp option `clean_infojson`, which `clean_info_json` also sets. */
  no_clean_info_json?: boolean | null;
  /** `--write-comments`; yt-dlp option `getcomments`, which `no_write_comments` also sets. */
  write_comments?: boolean | null;
  /** `--no-write-comments`; yt-dlp option `getcomments`, which `write_comments` also sets. */
  no_write_comments?: boolean | null;
  /** `--load-info-json`; yt-dlp option `load_info_filename`. */
  load_info_json?: string | null;
  /** `--cookies`; yt-dlp option `cookiefile`, which `no_cookies` also sets. */
  cookies?: string | null;
  /** `--no-cookies`; yt-dlp option `cookiefile`, which `cookies` also sets. */
  no_cookies?: boolean | null;
  /** `--cookies-from-browser`; yt-dlp option `cookiesfrombrowser`, which `no_cookies_from_browser` also sets. */
  cookies_from_browser?: string | null;
  /** `--no-cookies-from-browser`; yt-dlp option `cookiesfrombrowser`, which `cookies_from_browser` also sets. */
  no_cookies_from_browser?: boolean | null;
  /** `--cache-dir`; yt-dlp option `cachedir`, which `no_cache_dir` also sets. */
  cache_dir?: string | null;
  /** `--no-cache-dir`; yt-dlp option `cachedir`, which `cache_dir` also sets. */
  no_cache_dir?: boolean | null;
  /** `--rm-cache-dir`; yt-dlp option `rm_cachedir`. */
  rm_cache_dir?: boolean | null;
}

/** The `thumbnail` option group, 4 members. */
export interface FlagsThumbnail {
  /** `--write-thumbnail`; yt-dlp option `writethumbnail`, which `no_write_thumbnail` and `write_all_thumbnails` also set. */
  write_thumbnail?: boolean | null;
  /** `--no-write-thumbnail`; yt-dlp option `writethumbnail`, which `write_thumbnail` and `write_all_thumbnails` also set. */
  no_write_thumbnail?: boolean | null;
  /** `--write-all-thumbnails`; yt-dlp option `writethumbnail`, which `write_thumbnail` and `no_write_thumbnail` also set. */
  write_all_thumbnails?: boolean | null;
  /** `--list-thumbnails`; yt-dlp option `list_thumbnails`. */
  list_thumbnails?: boolean | null;
}

/** The `internet_shortcut` option group, 4 members. */
export interface FlagsInternetShortcut {
  /** `--write-link`; yt-dlp option `writelink`. */
  write_link?: boolean | null;
  /** `--write-url-link`; yt-dlp option `writeurllink`. */
  write_url_link?: boolean | null;
  /** `--write-webloc-link`; yt-dlp option `writewebloclink`. */
  write_webloc_link?: boolean | null;
  /** `--write-desktop-link`; yt-dlp option `writedesktoplink`. */
  write_desktop_link?: boolean | null;
}

/** The `verbosity_simulation` option group, 32 members. */
export interface FlagsVerbositySimulation {
  /** `--quiet`; yt-dlp option `quiet`, which `no_quiet` also sets. */
  quiet?: boolean | null;
  /** `--no-quiet`; yt-dlp option `quiet`, which `quiet` also sets. */
  no_quiet?: boolean | null;
  /** `--no-warnings`; yt-dlp option `no_warnings`. */
  no_warnings?: boolean | null;
  /** `--simulate`; yt-dlp option `simulate`, which `no_simulate` also sets. */
  simulate?: boolean | null;
  /** `--no-simulate`; yt-dlp option `simulate`, which `simulate` also sets. */
  no_simulate?: boolean | null;
  /** `--ignore-no-formats-error`; yt-dlp option `ignore_no_formats_error`, which `no_ignore_no_formats_error` also sets. */
  ignore_no_formats_error?: boolean | null;
  /** `--no-ignore-no-formats-error`; yt-dlp option `ignore_no_formats_error`, which `ignore_no_formats_error` also sets. */
  no_ignore_no_formats_error?: boolean | null;
  /** `--skip-download`; yt-dlp option `skip_download`. */
  skip_download?: boolean | null;
  /** `--print`; yt-dlp option `forceprint`. Repeatable. */
  print?: (string | null)[] | null;
  /** `--print-to-file`; yt-dlp option `print_to_file`. Repeatable. */
  print_to_file?: (FlagPrintToFile | null)[] | null;
  /** `--get-url`; yt-dlp option `geturl`. */
  get_url?: boolean | null;
  /** `--get-title`; yt-dlp option `gettitle`. */
  get_title?: boolean | null;
  /** `--get-id`; yt-dlp option `getid`. */
  get_id?: boolean | null;
  /** `--get-thumbnail`; yt-dlp option `getthumbnail`. */
  get_thumbnail?: boolean | null;
  /** `--get-description`; yt-dlp option `getdescription`. */
  get_description?: boolean | null;
  /** `--get-duration`; yt-dlp option `getduration`. */
  get_duration?: boolean | null;
  /** `--get-filename`; yt-dlp option `getfilename`. */
  get_filename?: boolean | null;
  /** `--get-format`; yt-dlp option `getformat`. */
  get_format?: boolean | null;
  /** `--dump-json`; yt-dlp option `dumpjson`. */
  dump_json?: boolean | null;
  /** `--dump-single-json`; yt-dlp option `dump_single_json`. */
  dump_single_json?: boolean | null;
  /** `--print-json`; yt-dlp option `print_json`. */
  print_json?: boolean | null;
  /** `--force-write-archive`; yt-dlp option `force_write_download_archive`. */
  force_write_archive?: boolean | null;
  /** `--newline`; yt-dlp option `progress_with_newline`. */
  newline?: boolean | null;
  /** `--no-progress`; yt-dlp option `noprogress`, which `progress` also sets. */
  no_progress?: boolean | null;
  /** `--progress`; yt-dlp option `noprogress`, which `no_progress` also sets. */
  progress?: boolean | null;
  /** `--console-title`; yt-dlp option `consoletitle`. */
  console_title?: boolean | null;
  /** `--progress-template`; yt-dlp option `progress_template`. */
  progress_template?: string | null;
  /** `--progress-delta`; yt-dlp option `progress_delta`. */
  progress_delta?: number | null;
  /** `--verbose`; yt-dlp option `verbose`. */
  verbose?: boolean | null;
  /** `--dump-pages`; yt-dlp option `dump_intermediate_pages`. */
  dump_pages?: boolean | null;
  /** `--write-pages`; yt-dlp option `write_pages`. */
  write_pages?: boolean | null;
  /** `--print-traffic`; yt-dlp option `debug_printtraffic`. */
  print_traffic?: boolean | null;
}

/** The `workarounds` option group, 12 members. */
export interface FlagsWorkarounds {
  /** `--encoding`; yt-dlp option `encoding`. */
  encoding?: string | null;
  /** `--legacy-server-connect`; yt-dlp option `legacy_server_connect`. */
  legacy_server_connect?: boolean | null;
  /** `--no-check-certificates`; yt-dlp option `no_check_certificate`. */
  no_check_certificates?: boolean | null;
  /** `--prefer-insecure`; yt-dlp option `prefer_insecure`. */
  prefer_insecure?: boolean | null;
  /** `--user-agent`; yt-dlp option `user_agent`. */
  user_agent?: string | null;
  /** `--referer`; yt-dlp option `referer`. */
  referer?: string | null;
  /** `--add-headers`; yt-dlp option `headers`. Repeatable. */
  add_headers?: (string | null)[] | null;
  /** `--bidi-workaround`; yt-dlp option `bidi_workaround`. */
  bidi_workaround?: boolean | null;
  /** `--sleep-requests`; yt-dlp option `sleep_interval_requests`. */
  sleep_requests?: number | null;
  /** `--sleep-interval`; yt-dlp option `sleep_interval`. */
  sleep_interval?: number | null;
  /** `--max-sleep-interval`; yt-dlp option `max_sleep_interval`. */
  max_sleep_interval?: number | null;
  /** `--sleep-subtitles`, an integer; yt-dlp option `sleep_interval_subtitles`. */
  sleep_subtitles?: number | null;
}

/** The `video_format` option group, 18 members. */
export interface FlagsVideoFormat {
  /** `--format`; yt-dlp option `format`, which `all_formats` also sets. */
  format?: string | null;
  /** `--format-sort`; yt-dlp option `format_sort`. */
  format_sort?: string | null;
  /** `--format-sort-force`; yt-dlp option `format_sort_force`, which `no_format_sort_force` also sets. */
  format_sort_force?: boolean | null;
  /** `--no-format-sort-force`; yt-dlp option `format_sort_force`, which `format_sort_force` also sets. */
  no_format_sort_force?: boolean | null;
  /** `--video-multistreams`; yt-dlp option `allow_multiple_video_streams`, which `no_video_multistreams` also sets. */
  video_multistreams?: boolean | null;
  /** `--no-video-multistreams`; yt-dlp option `allow_multiple_video_streams`, which `video_multistreams` also sets. */
  no_video_multistreams?: boolean | null;
  /** `--audio-multistreams`; yt-dlp option `allow_multiple_audio_streams`, which `no_audio_multistreams` also sets. */
  audio_multistreams?: boolean | null;
  /** `--no-audio-multistreams`; yt-dlp option `allow_multiple_audio_streams`, which `audio_multistreams` also sets. */
  no_audio_multistreams?: boolean | null;
  /** `--all-formats`; yt-dlp option `format`, which `format` also sets. */
  all_formats?: boolean | null;
  /** `--prefer-free-formats`; yt-dlp option `prefer_free_formats`, which `no_prefer_free_formats` also sets. */
  prefer_free_formats?: boolean | null;
  /** `--no-prefer-free-formats`; yt-dlp option `prefer_free_formats`, which `prefer_free_formats` also sets. */
  no_prefer_free_formats?: boolean | null;
  /** `--check-formats`; yt-dlp option `check_formats`, which `check_all_formats` and `no_check_formats` also set. */
  check_formats?: boolean | null;
  /** `--check-all-formats`; yt-dlp option `check_formats`, which `check_formats` and `no_check_formats` also set. */
  check_all_formats?: boolean | null;
  /** `--no-check-formats`; yt-dlp option `check_formats`, which `check_formats` and `check_all_formats` also set. */
  no_check_formats?: boolean | null;
  /** `--list-formats`; yt-dlp option `listformats`. */
  list_formats?: boolean | null;
  /** `--list-formats-as-table`; yt-dlp option `listformats_table`, which `list_formats_old` also sets. */
  list_formats_as_table?: boolean | null;
  /** `--list-formats-old`; yt-dlp option `listformats_table`, which `list_formats_as_table` also sets. */
  list_formats_old?: boolean | null;
  /** `--merge-output-format`; yt-dlp option `merge_output_format`. */
  merge_output_format?: string | null;
}

/** The `subtitle` option group, 8 members. */
export interface FlagsSubtitle {
  /** `--write-subs`; yt-dlp option `writesubtitles`, which `no_write_subs` also sets. */
  write_subs?: boolean | null;
  /** `--no-write-subs`; yt-dlp option `writesubtitles`, which `write_subs` also sets. */
  no_write_subs?: boolean | null;
  /** `--write-auto-subs`; yt-dlp option `writeautomaticsub`, which `no_write_auto_subs` also sets. */
  write_auto_subs?: boolean | null;
  /** `--no-write-auto-subs`; yt-dlp option `writeautomaticsub`, which `write_auto_subs` also sets. */
  no_write_auto_subs?: boolean | null;
  /** `--all-subs`; yt-dlp option `allsubtitles`. */
  all_subs?: boolean | null;
  /** `--list-subs`; yt-dlp option `listsubtitles`. */
  list_subs?: boolean | null;
  /** `--sub-format`; yt-dlp option `subtitlesformat`. */
  sub_format?: string | null;
  /** `--sub-langs`; yt-dlp option `subtitleslangs`. */
  sub_langs?: string | null;
}

/** The `authentication` option group, 14 members. */
export interface FlagsAuthentication {
  /** `--username`; yt-dlp option `username`. */
  username?: string | null;
  /** `--password`; yt-dlp option `password`. */
  password?: string | null;
  /** `--twofactor`; yt-dlp option `twofactor`. */
  twofactor?: string | null;
  /** `--netrc`; yt-dlp option `usenetrc`. */
  netrc?: boolean | null;
  /** `--netrc-location`; yt-dlp option `netrc_location`. */
  netrc_location?: string | null;
  /** `--netrc-cmd`; yt-dlp option `netrc_cmd`. */
  netrc_cmd?: string | null;
  /** `--video-password`; yt-dlp option `videopassword`. */
  video_password?: string | null;
  /** `--ap-mso`; yt-dlp option `ap_mso`. */
  ap_mso?: string | null;
  /** `--ap-username`; yt-dlp option `ap_username`. */
  ap_username?: string | null;
  /** `--ap-password`; yt-dlp option `ap_password`. */
  ap_password?: string | null;
  /** `--ap-list-mso`; yt-dlp option `ap_list_mso`. */
  ap_list_mso?: boolean | null;
  /** `--client-certificate`; yt-dlp option `client_certificate`. */
  client_certificate?: string | null;
  /** `--client-certificate-key`; yt-dlp option `client_certificate_key`. */
  client_certificate_key?: string | null;
  /** `--client-certificate-password`; yt-dlp option `client_certificate_password`. */
  client_certificate_password?: string | null;
}

/** The `post_processing` option group, 40 members. */
export interface FlagsPostProcessing {
  /** `--extract-audio`; yt-dlp option `extractaudio`. */
  extract_audio?: boolean | null;
  /** `--audio-format`; yt-dlp option `audioformat`. */
  audio_format?: string | null;
  /** `--audio-quality`; yt-dlp option `audioquality`. */
  audio_quality?: string | null;
  /** `--remux-video`; yt-dlp option `remuxvideo`. */
  remux_video?: string | null;
  /** `--recode-video`; yt-dlp option `recodevideo`. */
  recode_video?: string | null;
  /** `--postprocessor-args`; yt-dlp option `postprocessor_args`. Repeatable. */
  postprocessor_args?: (string | null)[] | null;
  /** `--keep-video`; yt-dlp option `keepvideo`, which `no_keep_video` also sets. */
  keep_video?: boolean | null;
  /** `--no-keep-video`; yt-dlp option `keepvideo`, which `keep_video` also sets. */
  no_keep_video?: boolean | null;
  /** `--post-overwrites`; yt-dlp option `nopostoverwrites`, which `no_post_overwrites` also sets. */
  post_overwrites?: boolean | null;
  /** `--no-post-overwrites`; yt-dlp option `nopostoverwrites`, which `post_overwrites` also sets. */
  no_post_overwrites?: boolean | null;
  /** `--embed-subs`; yt-dlp option `embedsubtitles`, which `no_embed_subs` also sets. */
  embed_subs?: boolean | null;
  /** `--no-embed-subs`; yt-dlp option `embedsubtitles`, which `embed_subs` also sets. */
  no_embed_subs?: boolean | null;
  /** `--embed-thumbnail`; yt-dlp option `embedthumbnail`, which `no_embed_thumbnail` also sets. */
  embed_thumbnail?: boolean | null;
  /** `--no-embed-thumbnail`; yt-dlp option `embedthumbnail`, which `embed_thumbnail` also sets. */
  no_embed_thumbnail?: boolean | null;
  /** `--embed-metadata`; yt-dlp option `addmetadata`, which `no_embed_metadata` also sets. */
  embed_metadata?: boolean | null;
  /** `--no-embed-metadata`; yt-dlp option `addmetadata`, which `embed_metadata` also sets. */
  no_embed_metadata?: boolean | null;
  /** `--embed-chapters`; yt-dlp option `addchapters`, which `no_embed_chapters` also sets. */
  embed_chapters?: boolean | null;
  /** `--no-embed-chapters`; yt-dlp option `addchapters`, which `embed_chapters` also sets. */
  no_embed_chapters?: boolean | null;
  /** `--embed-info-json`; yt-dlp option `embed_infojson`, which `no_embed_info_json` also sets. */
  embed_info_json?: boolean | null;
  /** `--no-embed-info-json`; yt-dlp option `embed_infojson`, which `embed_info_json` also sets. */
  no_embed_info_json?: boolean | null;
  /** `--metadata-from-title`; yt-dlp option `metafromtitle`. */
  metadata_from_title?: string | null;
  /** `--parse-metadata`; yt-dlp option `parse_metadata`, which `replace_in_metadata` also sets. */
  parse_metadata?: string | null;
  /** `--replace-in-metadata`; yt-dlp option `parse_metadata`, which `parse_metadata` also sets. Repeatable. */
  replace_in_metadata?: (FlagReplaceInMetadata | null)[] | null;
  /** `--xattrs`; yt-dlp option `xattrs`. */
  xattrs?: boolean | null;
  /** `--concat-playlist`; yt-dlp option `concat_playlist`. */
  concat_playlist?: ConcatPlaylistOption | null;
  /** `--fixup`; yt-dlp option `fixup`. */
  fixup?: FixupOption | null;
  /** `--ffmpeg-location`; yt-dlp option `ffmpeg_location`. */
  ffmpeg_location?: string | null;
  /** `--exec`; yt-dlp option `exec_cmd`, which `no_exec` also sets. Repeatable. */
  exec?: (string | null)[] | null;
  /** `--no-exec`; yt-dlp option `exec_cmd`, which `exec` also sets. */
  no_exec?: boolean | null;
  /** `--exec-before-download`; yt-dlp option `exec_before_dl_cmd`, which `no_exec_before_download` also sets. */
  exec_before_download?: string | null;
  /** `--no-exec-before-download`; yt-dlp option `exec_before_dl_cmd`, which `exec_before_download` also sets. */
  no_exec_before_download?: boolean | null;
  /** `--convert-subs`; yt-dlp option `convertsubtitles`. */
  convert_subs?: string | null;
  /** `--convert-thumbnails`; yt-dlp option `convertthumbnails`. */
  convert_thumbnails?: string | null;
  /** `--split-chapters`; yt-dlp option `split_chapters`, which `no_split_chapters` also sets. */
  split_chapters?: boolean | null;
  /** `--no-split-chapters`; yt-dlp option `split_chapters`, which `split_chapters` also sets. */
  no_split_chapters?: boolean | null;
  /** `--remove-chapters`; yt-dlp option `remove_chapters`, which `no_remove_chapters` also sets. Repeatable. */
  remove_chapters?: (string | null)[] | null;
  /** `--no-remove-chapters`; yt-dlp option `remove_chapters`, which `remove_chapters` also sets. */
  no_remove_chapters?: boolean | null;
  /** `--force-keyframes-at-cuts`; yt-dlp option `force_keyframes_at_cuts`, which `no_force_keyframes_at_cuts` also sets. */
  force_keyframes_at_cuts?: boolean | null;
  /** `--no-force-keyframes-at-cuts`; yt-dlp option `force_keyframes_at_cuts`, which `force_keyframes_at_cuts` also sets. */
  no_force_keyframes_at_cuts?: boolean | null;
  /** `--use-postprocessor`; yt-dlp option `add_postprocessors`. Repeatable. */
  use_postprocessor?: (string | null)[] | null;
}

/** The `sponsor_block` option group, 5 members. */
export interface FlagsSponsorBlock {
  /** `--sponsorblock-mark`; yt-dlp option `sponsorblock_mark`. */
  sponsorblock_mark?: string | null;
  /** `--sponsorblock-remove`; yt-dlp option `sponsorblock_remove`. */
  sponsorblock_remove?: string | null;
  /** `--sponsorblock-chapter-title`; yt-dlp option `sponsorblock_chapter_title`. */
  sponsorblock_chapter_title?: string | null;
  /** `--no-sponsorblock`; yt-dlp option `no_sponsorblock`. */
  no_sponsorblock?: boolean | null;
  /** `--sponsorblock-api`; yt-dlp option `sponsorblock_api`. */
  sponsorblock_api?: string | null;
}

/** The `extractor` option group, 6 members. */
export interface FlagsExtractor {
  /** `--extractor-retries`; yt-dlp option `extractor_retries`. */
  extractor_retries?: string | null;
  /** `--allow-dynamic-mpd`; yt-dlp option `dynamic_mpd`, which `ignore_dynamic_mpd` also sets. */
  allow_dynamic_mpd?: boolean | null;
  /** `--ignore-dynamic-mpd`; yt-dlp option `dynamic_mpd`, which `allow_dynamic_mpd` also sets. */
  ignore_dynamic_mpd?: boolean | null;
  /** `--hls-split-discontinuity`; yt-dlp option `hls_split_discontinuity`, which `no_hls_split_discontinuity` also sets. */
  hls_split_discontinuity?: boolean | null;
  /** `--no-hls-split-discontinuity`; yt-dlp option `hls_split_discontinuity`, which `hls_split_discontinuity` also sets. */
  no_hls_split_discontinuity?: boolean | null;
  /** `--extractor-args`; yt-dlp option `extractor_args`. Repeatable. */
  extractor_args?: (string | null)[] | null;
}

/** A configuration: the option groups, each optional; null leaves a group or member unset. */
export interface FlagConfig {
  /** The schema this document follows, for editors; dravik ignores it. */
  $schema?: string;
  general?: FlagsGeneral | null;
  network?: FlagsNetwork | null;
  geo_restriction?: FlagsGeoRestriction | null;
  video_selection?: FlagsVideoSelection | null;
  download?: FlagsDownload | null;
  filesystem?: FlagsFilesystem | null;
  thumbnail?: FlagsThumbnail | null;
  internet_shortcut?: FlagsInternetShortcut | null;
  verbosity_simulation?: FlagsVerbositySimulation | null;
  workarounds?: FlagsWorkarounds | null;
  video_format?: FlagsVideoFormat | null;
  subtitle?: FlagsSubtitle | null;
  authentication?: FlagsAuthentication | null;
  post_processing?: FlagsPostProcessing | null;
  sponsor_block?: FlagsSponsorBlock | null;
  extractor?: FlagsExtractor | null;
}
