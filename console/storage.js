// Local storage that never throws: a storage the platform refuses behaves as an empty one.

export function readItem(key) {
  try {
    return window.localStorage.getItem(key)
  } catch {
    return null
  }
}

export function writeItem(key, value) {
  try {
    window.localStorage.setItem(key, value)
  } catch {
    // full or forbidden: the in-memory state stays right for this page
  }
}

export function removeItem(key) {
  try {
    window.localStorage.removeItem(key)
  } catch {
    // forbidden: nothing was stored either
  }
}
