// The conversation J (+1) or K (-1) opens: the first row when none of `list` is open, otherwise
// the neighbour, held within the list's ends. Null for an empty list.
export function stepTarget(list, currentId, step) {
  if (list.length === 0) return null
  const at = list.findIndex((row) => row.id === currentId)
  if (at < 0) return list[0].id
  return list[Math.min(list.length - 1, Math.max(0, at + step))].id
}
