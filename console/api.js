// The one REST client of the console and its endpoint catalogue.

export class ApiError extends Error {
  constructor(status, message, body = null) {
    super(message)
    this.name = 'ApiError'
    this.status = status
    this.body = body
  }
}

let tokenProvider = () => null
let unauthorizedHandler = () => {}

export function setTokenProvider(fn) {
  tokenProvider = fn
}

export function setUnauthorizedHandler(fn) {
  unauthorizedHandler = fn
}

function requestUrl(path, query) {
  const url = new URL(path, window.location.origin)
  for (const [name, value] of Object.entries(query ?? {})) {
    if (value === null || value === undefined || value === '') continue
    url.searchParams.set(name, String(value))
  }
  return url
}

async function readJsonOrNull(response) {
  try {
    return await response.json()
  } catch {
    return null
  }
}

export async function apiRequest(path, options = {}) {
  const { method = 'GET', query, raw = false, anonymous = false } = options
  const hasBody = Object.hasOwn(options, 'body') && options.body !== undefined
  const headers = {}
  if (hasBody) headers['content-type'] = 'application/json'
  const token = anonymous ? null : tokenProvider()
  if (token) headers.authorization = `Bearer ${token}`

  const response = await fetch(requestUrl(path, query), {
    method,
    headers,
    body: hasBody ? JSON.stringify(options.body) : undefined,
  })

  if (response.status === 401) {
    if (!anonymous) unauthorizedHandler()
    throw new ApiError(401, 'unauthorized', null)
  }
  if (!response.ok) {
    const body = await readJsonOrNull(response)
    const serverMessage = body && typeof body.error === 'string' && body.error !== '' ? body.error : null
    throw new ApiError(response.status, serverMessage ?? response.statusText, body)
  }
  if (raw) return response
  if (response.status === 204) return null
  if ((response.headers.get('content-type') ?? '').includes('application/json')) return response.json()
  return null
}

// One identifier, one path segment: "/", "?" and "#" cannot escape it.
const seg = (id) => encodeURIComponent(id)

const get = (path, query) => apiRequest(path, { query })
const post = (path, body) => apiRequest(path, body === undefined ? { method: 'POST' } : { method: 'POST', body })
const put = (path, body) => apiRequest(path, { method: 'PUT', body })
const del = (path) => apiRequest(path, { method: 'DELETE' })

export const api = {
  auth: {
    login: (email, password) =>
      apiRequest('/api/auth/login', { method: 'POST', body: { email, password }, anonymous: true }),
    signup: (email, password, name, workspaceName) =>
      apiRequest('/api/auth/signup', {
        method: 'POST',
        body: { email, password, name, workspaceName },
        anonymous: true,
      }),
  },
  conversations: {
    list: (before, limit = 30) => get('/api/agent/conversations', { before, limit }),
    get: (id) => get(`/api/agent/conversations/${seg(id)}`),
    claim: (id) => post(`/api/agent/conversations/${seg(id)}/claim`),
  },
  visitor: {
    detail: (id) => get(`/api/agent/visitors/${seg(id)}`),
    addNote: (id, body) => post(`/api/agent/visitors/${seg(id)}/notes`, { body }),
  },
  macros: {
    list: () => get('/api/agent/macros'),
    create: (macro) => post('/api/agent/macros', macro),
    update: (id, macro) => put(`/api/agent/macros/${seg(id)}`, macro),
    remove: (id) => del(`/api/agent/macros/${seg(id)}`),
  },
  sites: {
    list: () => get('/api/agent/sites'),
    get: (id) => get(`/api/agent/sites/${seg(id)}`),
    upsert: (id, site) => put(`/api/agent/sites/${seg(id)}`, site),
    remove: (id) => del(`/api/agent/sites/${seg(id)}`),
  },
  agents: {
    list: () => get('/api/agent/agents'),
    create: (agent) => post('/api/agent/agents', agent),
    update: (id, agent) => put(`/api/agent/agents/${seg(id)}`, agent),
    remove: (id) => del(`/api/agent/agents/${seg(id)}`),
  },
  blacklist: {
    list: () => get('/api/agent/blacklist'),
    add: (entry) => post('/api/agent/blacklist', entry),
    remove: (id) => del(`/api/agent/blacklist/${seg(id)}`),
  },
  workspace: {
    get: () => get('/api/workspace'),
    update: (workspace) => put('/api/workspace', workspace),
  },
  hours: {
    get: () => get('/api/agent/settings/hours'),
    update: (hours) => put('/api/agent/settings/hours', hours),
  },
}
