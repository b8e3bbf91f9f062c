import { beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { createMemoryHistory } from 'vue-router'
import { createAppRouter } from '../../../router.js'
import { historyBase } from '../../../base.js'

async function open(path) {
  setActivePinia(createPinia())
  const router = createAppRouter(createMemoryHistory())
  await router.push(path)
  return router.currentRoute.value
}

const signIn = () => localStorage.setItem('tv:agentToken', 't1')

beforeEach(() => localStorage.clear())

describe('routes and guard', () => {
  it.each([
    ['/', '/login'],
    ['/inbox', '/login'],
    ['/settings', '/login'],
    ['/settings/agents', '/login'],
    ['/nowhere', '/login'],
    ['/login', '/login'],
  ])('signed out, %s ends on %s', async (path, expected) => {
    expect((await open(path)).fullPath).toBe(expected)
  })

  it.each([
    ['/', '/inbox'],
    ['/login', '/inbox'],
    ['/inbox', '/inbox'],
  ])('signed in, %s ends on %s', async (path, expected) => {
    signIn()
    expect((await open(path)).fullPath).toBe(expected)
  })

  it('passes the optional settings tab', async () => {
    signIn()
    const bare = await open('/settings')
    expect([bare.name, bare.params.tab]).toEqual(['settings', ''])
    const agents = await open('/settings/agents')
    expect([agents.name, agents.params.tab]).toEqual(['settings', 'agents'])
  })

  it('matches nothing for an unknown path when signed in', async () => {
    signIn()
    const route = await open('/nowhere')
    expect([route.fullPath, route.matched]).toEqual(['/nowhere', []])
  })
})

describe('history base', () => {
  it.each([
    ['/console/inbox', '/console/'],
    ['/console', '/console/'],
    ['/console/', '/console/'],
    ['/inbox', '/'],
    ['/', '/'],
    ['/app/console', '/'],
  ])('%s uses %s', (path, base) => {
    expect(historyBase(path)).toBe(base)
  })
})
