import { formatListTime } from '../../format.js'

// formatListTime builds a locale formatter per call, which is too slow for rows that scroll into
// view by the dozen. Its result only changes with the clock's minute, so results are kept per
// timestamp until the minute turns.
const cache = new Map()
let cacheMinute = -1

export function listTime(value) {
  const minute = Math.floor(Date.now() / 60_000)
  if (minute !== cacheMinute) {
    cache.clear()
    cacheMinute = minute
  }
  let text = cache.get(value)
  if (text === undefined) {
    text = formatListTime(value)
    cache.set(value, text)
  }
  return text
}
