// The one-line HTML that a site owner pastes to show the chat widget.
export function embedSnippet(serverOrigin, licenseKey) {
  return `<script src="${serverOrigin}/widget.js" data-license="${licenseKey}" async></script>`
}
