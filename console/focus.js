// Focuses an element when it is inserted. The autofocus attribute alone only works for the first
// page load, not for forms and dialogs that appear later.
export const vFocus = { mounted: (el) => el.focus() }
