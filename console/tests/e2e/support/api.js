// Talks to the chat server's REST and visitor APIs directly, the way a second agent or a visitor would.
import { randomUUID } from 'node:crypto'

export async function request(server, path, { method = 'GET', body, token } = {}) {
  const headers = {}
  if (body !== undefined) headers['content-type'] = 'application/json'
  if (token) headers.authorization = `Bearer ${token}`
  const response = await fetch(server.url + path, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  const text = await response.text()
  const json = text && (response.headers.get('content-type') ?? '').includes('application/json') ? JSON.parse(text) : null
  if (!response.ok) {
    throw new Error(`${method} ${path} answered ${response.status}: ${text}`)
  }
  return json
}

export function uniqueEmail(label = 'agent') {
  return `${label}-${randomUUID().slice(0, 8)}@example.test`
}

// A fresh workspace with its first agent. Yields what the sign-up answered plus what was sent.
export async function signUpWorkspace(server, overrides = {}) {
  const account = {
    email: uniqueEmail(),
    password: 'correct-horse-9',
    name: '김상담',
    workspaceName: 'Test Workspace',
    ...overrides,
  }
  const answer = await request(server, '/api/auth/signup', { method: 'POST', body: account })
  return { ...account, token: answer.token, agentId: answer.agentId, licenseKey: answer.licenseKey }
}

// Signs the page in the way the console itself keeps a session: the three local-storage items.
// Leaves the page on the server's origin; navigate to the console afterwards.
export async function signInPage(page, server, session) {
  await page.goto(`${server.url}/favicon.ico`)
  await page.evaluate(
    ({ token, agentId, name }) => {
      localStorage.setItem('tv:agentToken', token)
      localStorage.setItem('tv:agentId', agentId ?? '')
      localStorage.setItem('tv:agentName', name ?? '')
    },
    { token: session.token, agentId: session.agentId, name: session.name },
  )
}

// A visitor of the workspace's site, chatting through the visitor API.
export async function createVisitor(server, licenseKey, profile = {}) {
  const answer = await request(server, '/api/widget/visitors', {
    method: 'POST',
    body: { licenseKey, ...profile },
  })
  const token = answer.visitorToken
  return {
    visitorId: answer.visitorId,
    token,
    number: answer.number,
    send: (body) => request(server, '/api/widget/messages', { method: 'POST', body: { body }, token }),
    messages: () => request(server, '/api/widget/messages', { token }),
    draft: (body) => request(server, '/api/widget/draft', { method: 'PUT', body: { body }, token }),
    typing: (isTyping) => request(server, '/api/widget/typing', { method: 'PUT', body: { isTyping }, token }),
    update: (fields) => request(server, '/api/widget/visitor', { method: 'PUT', body: fields, token }),
  }
}
