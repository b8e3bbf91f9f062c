// Rules of the macros tab.

export function newMacroRow(now = new Date()) {
  return {
    id: '',
    ownerAgentId: null,
    shortcut: '',
    title: '',
    body: '',
    isShared: false,
    isMine: true,
    updatedAt: now.toISOString(),
  }
}

// Shared macros are everyone's to edit; personal ones only their owner's. Judged on the row's
// current values, so clearing the shared flag on someone else's macro locks it at once.
export function isMacroEditable(row) {
  return row.isShared === true || row.isMine === true
}

export function isMacroComplete(row) {
  return row.shortcut.trim() !== '' && row.body.trim() !== ''
}

export function macroRequestBody(row) {
  const { id, ownerAgentId, shortcut, title, body, isShared, isMine, updatedAt } = row
  return { id, ownerAgentId, shortcut, title, body, isShared, isMine, updatedAt }
}
