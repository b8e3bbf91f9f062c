import { visitorDisplayName } from '../../format.js'

// Lower-cased display name and visitor id of each row object, worked out once per row.
const searchKeys = new WeakMap()

function searchKey(row) {
  let key = searchKeys.get(row)
  if (key === undefined) {
    const name = visitorDisplayName(row.visitorName, row.visitorId, row.visitorNumber).toLowerCase()
    key = { name, id: (row.visitorId ?? '').toLowerCase() }
    searchKeys.set(row, key)
  }
  return key
}

// Rows of `list` matching the search text by display name or visitor id, in list order.
export function filterConversations(list, searchText) {
  const needle = searchText.trim().toLowerCase()
  if (needle === '') return list
  return list.filter((row) => {
    const key = searchKey(row)
    return key.name.includes(needle) || key.id.includes(needle)
  })
}

// Works out the search keys of a freshly loaded list ahead of the first keystroke.
export function warmSearchKeys(list) {
  for (const row of list) searchKey(row)
}
