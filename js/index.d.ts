// SPDX-License-Identifier: MIT
import type { FlagConfig } from './config';

export * from './config';

/** A configuration: an object, a JSON text, or the text's bytes (passed to the reader as they are). */
export type Config = FlagConfig | string | Uint8Array | ArrayBuffer;

/** How toArgv and check treat what dravik-args refuses by default. */
export interface Options {
  /** Keys that do nothing (unknown, or replaced by a later key) are warnings, not errors. */
  lenient?: boolean;
  /** false: members that conflict and values outside their lists are not checked. */
  validate?: boolean;
}

export interface Diagnostic {
  severity: 'error' | 'warning';
  /** JSON path of the key concerned ("network.force_ipv4"); empty for the document. */
  path: string;
  /** Where in the text, from 1; only for a text or its bytes. */
  line?: number;
  column?: number;
  /** In bytes from the start. */
  offset?: number;
  message: string;
  /** The path of the key probably meant ("network.force_ipv_4"). */
  suggestion: string | null;
  /** A hint, such as what to write instead. */
  note: string | null;
  /** Where the note points, from 1; only for a text or its bytes, and only with a note. */
  noteLine?: number;
  noteColumn?: number;
  noteOffset?: number;
  /** "group.key" of each member involved. */
  members: string[];
}

/** Thrown where dravik-args refuses, or where the text cannot be read. */
export class DravikError extends Error {
  readonly diagnostics: Diagnostic[];
}

/** One argument of a flag; integers beyond 2^53 as bigint. */
export type FlagArg = string | number | bigint | boolean | null;

export interface FlagRecord {
  /** yt-dlp's identifier of the option the flag sets. */
  id: string;
  flag: string;
  allowsMultiple: boolean;
  args: FlagArg[];
  /** The one-line text form, &{id flag allowsMultiple [args]}. */
  text: string;
}

export interface ValidationError {
  id: string;
  path: string;
  flag: string;
  /** The underlying error. */
  message: string;
  /** The whole error, as the library words it. */
  text: string;
}

/** The exact argument vector of dravik-args; throws a DravikError where it refuses. */
export function toArgv(config: Config, options?: Options): string[];

/** The flag records and their text form (one line each), as dravik json-to-flags prints them. */
export function toFlags(config: Config): { flags: FlagRecord[]; text: string };

/** Every diagnostic, without throwing. */
export function check(config: Config, options?: Options): { ok: boolean; diagnostics: Diagnostic[] };

/** The library's validation; throws a DravikError only when the text cannot be read. */
export function validate(config: Config): { ok: boolean; errors: ValidationError[]; message: string };
