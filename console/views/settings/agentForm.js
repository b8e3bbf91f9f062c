// Rules of the agents tab: rows, site limits and the request body.

export function newAgentRow() {
  return { id: '', email: '', name: '', password: '', maxConcurrent: 5, allowedSiteIds: [] }
}

// A loaded agent as an editable row. The password is write-only: a row carries one only once the
// agent types into its field, so a loaded row never has one.
export function agentRow(agent) {
  const { password: _ignored, ...row } = agent
  return { ...row, allowedSiteIds: [...(agent.allowedSiteIds ?? [])] }
}

export function agentRequestBody(row) {
  const body = {
    email: row.email,
    name: row.name,
    maxConcurrent: row.maxConcurrent,
    allowedSiteIds: [...row.allowedSiteIds],
  }
  if (row.password !== undefined) body.password = row.password
  return body
}

// Site ids that the row may still add, in the order of the site list.
export function addableSiteIds(sites, row) {
  return sites.map((site) => site.id).filter((id) => !row.allowedSiteIds.includes(id))
}

export function addAllowedSite(row, siteId) {
  if (siteId && !row.allowedSiteIds.includes(siteId)) row.allowedSiteIds.push(siteId)
}

export function removeAllowedSite(row, siteId) {
  row.allowedSiteIds = row.allowedSiteIds.filter((id) => id !== siteId)
}
