// Pure rules of the composer's "/" macro picker.

export const PICKER_LIMIT = 8

const isSpace = (ch) => /\s/.test(ch)

// Start of the whitespace-free word that ends at `caret`.
export function wordStart(text, caret) {
  let start = caret
  while (start > 0 && !isSpace(text[start - 1])) start--
  return start
}

// The "/" word ending at the caret: { start, end, query } or null.
export function slashToken(text, caret) {
  const start = wordStart(text, caret)
  if (text[start] !== '/' || start >= caret) return null
  return { start, end: caret, query: text.slice(start + 1, caret).toLowerCase() }
}

export function pickerRows(macros, token) {
  if (!token) return []
  const { query } = token
  const rows = []
  for (const macro of macros) {
    const matches =
      query === '' ||
      (macro.shortcut ?? '').includes(query) ||
      (macro.title ?? '').toLowerCase().includes(query)
    if (matches) rows.push(macro)
    if (rows.length === PICKER_LIMIT) break
  }
  return rows
}

// Replaces the word before the caret by `body`; characters of the word after the caret stay.
export function insertMacro(text, caret, body) {
  const start = wordStart(text, caret)
  return { text: text.slice(0, start) + body + text.slice(caret), caret: start + body.length }
}

// Escape in the picker: drops a "/" and the non-space characters after it when they end the text.
export function dropTrailingSlashWord(text) {
  return text.replace(/\/\S*$/, '')
}
