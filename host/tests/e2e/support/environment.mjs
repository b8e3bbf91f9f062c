// Each test file gets its own profile: runtime, data, config and cache directories, so single-instance
// locks, local storage and autostart entries of one file never meet those of another.
import { mkdirSync, mkdtempSync } from 'node:fs'
import path from 'node:path'

export function isolatedEnv(extra = {}) {
  const base = mkdtempSync(path.join(process.env.TELVY_E2E_WORK || '/tmp', 'profile-'))
  const dirs = {}
  for (const name of ['runtime', 'data', 'config', 'cache']) {
    dirs[name] = path.join(base, name)
    mkdirSync(dirs[name], { mode: 0o700 })
  }
  return {
    ...process.env,
    XDG_RUNTIME_DIR: dirs.runtime,
    XDG_DATA_HOME: dirs.data,
    XDG_CONFIG_HOME: dirs.config,
    XDG_CACHE_HOME: dirs.cache,
    ...extra,
  }
}

export const artifacts = process.env.TELVY_E2E_ARTIFACTS || '/tmp'
